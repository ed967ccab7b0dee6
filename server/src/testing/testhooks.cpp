/*
 * Keeps three in-memory lists for automated tests: scripted answers, a log of received requests,
 * and answers held back. A script is matched by exact method and path and handed out one use at a
 * time, while each logged request becomes a JSON entry with its body reduced to a readable form.
 * Held answers wait as pairs of callbacks, and either a release sends them or a reset cuts them.
 * Nothing here locks, so calls must not overlap across threads.
 */
#include "testing/testhooks.h"

#include "http/multipart.h"
#include "http/router.h"

#include <QJsonObject>

namespace zelka::server {

namespace {
// Passwords never reach the log in clear.
QJsonValue redactSecrets(const QJsonValue &value) {
    static const QStringList secretKeys = {QStringLiteral("password"), QStringLiteral("currentPassword"),
                                           QStringLiteral("newPassword"), QStringLiteral("oldPassword"),
                                           QStringLiteral("pin")};
    // Recursion reaches secrets at any depth: {"user": {"pin": "1234"}} becomes {"user": {"pin":
    // "***"}}. Key names match case-sensitively, and only string values are masked; an object or
    // array under such a key is walked like any other.
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (secretKeys.contains(it.key()) && it.value().isString())
                out.insert(it.key(), QStringLiteral("***"));
            else
                out.insert(it.key(), redactSecrets(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(redactSecrets(v));
        return out;
    }
    return value;
}
// An upload is logged by what it carries rather than its bytes: the fields'
// values, and each file's name, type and size.
std::optional<QJsonObject> multipartSummary(const HttpRequest &request) {
    const auto boundary = multipart::boundaryOf(request.header("content-type"));
    if (!boundary)
        return std::nullopt;
    // No value tells logRequest to try the body as JSON, then as plain text, so a malformed upload
    // still gets a log entry.
    const auto parts = multipart::parse(request.body, *boundary);
    if (!parts)
        return std::nullopt;
    QJsonObject fields;
    QJsonArray files;
    for (const multipart::Part &part : *parts) {
        if (part.isFile())
            files.append(QJsonObject{{"name", part.name},
                                     {"fileName", part.fileName},
                                     {"contentType", QString::fromUtf8(part.contentType)},
                                     {"size", part.data.size()}});
        else
            fields.insert(part.name, QString::fromUtf8(part.data));
    }
    return QJsonObject{{"fields", fields}, {"files", files}};
}

} // namespace

// The slash after "_test" is part of the prefix, so a path that merely begins with the same
// letters does not count.
bool TestHooks::isTestPath(const QString &path) {
    return path.startsWith(QString::fromLatin1(Router::kApiPrefix) + QStringLiteral("/_test/"));
}

std::optional<ScriptedAnswer> TestHooks::take(const QString &method, const QString &path) {
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        ScriptedAnswer &s = m_scripts[i];
        if (s.method != method || s.path != path)
            continue;
        // A script still counting down ends the search, so later scripts for the same target are
        // not consulted for this request. With after = 2 and remaining = 1, two requests get no
        // script, the third gets it, and the fourth finds it gone.
        if (s.after > 0) {
            --s.after;
            return std::nullopt;
        }
        // Copied before the removal below, since `s` refers to the list element that removeAt
        // destroys.
        ScriptedAnswer copy = s;
        if (--s.remaining <= 0)
            m_scripts.removeAt(i);
        return copy;
    }
    return std::nullopt;
}

void TestHooks::logRequest(const HttpRequest &request) {
    QJsonObject query;
    // A repeated query key keeps its last value, because insert replaces the earlier one.
    for (const auto &item : request.query.queryItems(QUrl::FullyDecoded))
        query.insert(item.first, item.second);

    QJsonValue body(QJsonValue::Null);
    if (const auto upload = multipartSummary(request)) {
        body = *upload;
    } else if (!request.body.isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (error.error == QJsonParseError::NoError)
            body = redactSecrets(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
        else
            body = QString::fromUtf8(request.body);
    }

    const QByteArray key = request.header("idempotency-key");
    // Dropping the oldest entry first keeps the log at kMaxLogEntries at most.
    if (m_log.size() >= kMaxLogEntries)
        m_log.removeFirst();
    m_log.append(QJsonObject{
        {"method", request.method},
        {"path", request.path},
        {"query", query},
        {"idempotencyKey", key.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromUtf8(key))},
        {"authorization", request.headers.contains("authorization")},
        {"body", body},
    });
}

void TestHooks::holdAnswer(const QString &method, const QString &path, std::function<void()> send,
                           std::function<void()> cut) {
    m_held.append({method, path, std::move(send), std::move(cut)});
}

int TestHooks::release(const QString &method, const QString &path) {
    QList<Held> matching;
    // The index advances only when nothing is taken, because takeAt moves the next entry into the
    // current position.
    for (qsizetype i = 0; i < m_held.size();) {
        const Held &h = m_held.at(i);
        if ((method.isEmpty() && path.isEmpty()) || (h.method == method && h.path == path))
            matching.append(m_held.takeAt(i));
        else
            ++i;
    }
    // Sending starts only after the matches have left m_held, so a callback that changes that list
    // cannot disturb the loop above.
    for (const Held &h : std::as_const(matching))
        h.send();
    return int(matching.size());
}

void TestHooks::reset() {
    m_scripts.clear();
    m_log = QJsonArray();
    // m_held is emptied before any callback runs, so a cut that leads back into this object finds
    // no held answers and cannot alter the list being walked.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        h.cut();
}

} // namespace zelka::server
