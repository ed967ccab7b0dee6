/*
 * Builds a pending write, gives it its identity, and turns it to and from the JSON object it is
 * stored as. A write made by create gets an id unique within the run and an idempotency key;
 * toJson and fromJson must agree on key names, since what one omits the other reads as absent.
 * After a refusal, resendAs clears the mark and moves the write to a new key while its id stays,
 * so it can still be found by id.
 */
#include "pending_write.h"

#include <QUuid>
#include <chrono>

#include "core/api/api_exception.h"

namespace {
// Creation time in microseconds, never the same twice in a run: writes are
// removed from the queue by id, so two writes made in the same instant must
// still tell apart.
qint64 uniqueMicros() {
    static qint64 last = 0;
    const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // With last at 1000, a clock reading of 1000 or of 900 (set back) both give 1001, so ids keep
    // rising even when the clock does not.
    last = std::max(now, last + 1);
    return last;
}

QString requiredText(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A missing key, a null and a number all throw here; an empty string passes.
    if (!v.isString())
        throw FormatError(QStringLiteral("Écriture en attente illisible (%1)").arg(QLatin1String(key)));
    return v.toString();
}
} // namespace

PendingWrite PendingWrite::create(const QString &path, const std::optional<QJsonObject> &body,
                                  const QString &kind, const QString &label, const QString &idempotencyKey) {
    const QDateTime now = QDateTime::currentDateTime();
    PendingWrite w;
    w.id = QString::number(uniqueMicros());
    w.method = QStringLiteral("POST");
    w.path = path;
    w.body = body;
    w.label = label;
    w.kind = kind;
    w.createdAt = now.toString(Qt::ISODateWithMs);
    // A caller that already sent the request under a key passes that key, so the queued copy
    // counts as the same request; an empty one gets a fresh UUID.
    w.idempotencyKey =
        idempotencyKey.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : idempotencyKey;
    return w;
}

PendingWrite PendingWrite::fromJson(const QJsonObject &o) {
    PendingWrite w;
    w.id = requiredText(o, "id");
    w.method = requiredText(o, "method");
    w.path = requiredText(o, "path");
    w.createdAt = requiredText(o, "createdAt");
    if (o.value(QStringLiteral("body")).isObject())
        w.body = o.value(QStringLiteral("body")).toObject();
    w.label = o.value(QStringLiteral("label")).toString();
    w.kind = o.value(QStringLiteral("kind")).toString(QStringLiteral("autre"));
    // Writes queued before keys existed get one derived from their id, the
    // same on every replay.
    w.idempotencyKey = o.value(QStringLiteral("idempotencyKey")).toString(QStringLiteral("queued-") + w.id);
    w.context = o.value(QStringLiteral("context")).toObject();
    // Writes stored before refusals were kept have none.
    const QJsonValue refusal = o.value(QStringLiteral("refusal"));
    if (refusal.isObject()) {
        const QJsonObject r = refusal.toObject();
        w.refusal = Refusal{r.value(QStringLiteral("status")).toInt(),
                            r.value(QStringLiteral("reason")).toString(),
                            r.value(QStringLiteral("at")).toString()};
    }
    return w;
}

void PendingWrite::resendAs(const std::optional<QJsonObject> &corrected) {
    if (corrected)
        body = corrected;
    refusal.reset();
    // "<first key>", then "<first key>#2", "#3"…
    const qsizetype mark = idempotencyKey.lastIndexOf(QLatin1Char('#'));
    bool numbered = false;
    // A tail that is no number belongs to the key itself: "k" becomes "k#2" and "k#2" becomes
    // "k#3", but "a#b" becomes "a#b#2".
    const int version = mark < 0 ? 1 : idempotencyKey.mid(mark + 1).toInt(&numbered);
    const QString first = numbered ? idempotencyKey.left(mark) : idempotencyKey;
    idempotencyKey = first + QLatin1Char('#') + QString::number((numbered ? version : 1) + 1);
}

QJsonObject PendingWrite::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("method"), method},
                  {QStringLiteral("path"), path},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("idempotencyKey"), idempotencyKey}};
    // An empty body object is still written, so it reads back as a body and not as none.
    if (body)
        o.insert(QStringLiteral("body"), *body);
    if (!context.isEmpty())
        o.insert(QStringLiteral("context"), context);
    if (refusal)
        o.insert(QStringLiteral("refusal"), QJsonObject{{QStringLiteral("status"), refusal->status},
                                                         {QStringLiteral("reason"), refusal->reason},
                                                         {QStringLiteral("at"), refusal->at}});
    return o;
}
