/*
 * Checks a request body against the one-line text rows listed for its route and gives back the
 * first problem met. The rows are grouped by route into table(), with the router's API prefix
 * added, and byRoute() indexes that list; problem() looks the route up and walks each field's path
 * through the JSON. Both structures are built on first use and stay unchanged afterwards.
 */
#include "onelinetexts.h"

#include "bounds/text_bounds.h"
#include "core/recordbounds.h"
#include "http/router.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace zelka::server::onelinetexts {

namespace {

// The rows of the table both sides build from, grouped by route in their
// order there.
QList<RouteTexts> routes() {
    QList<RouteTexts> out;
    for (const textbounds::OneLineText &text : textbounds::kOneLineTexts) {
        const QString method = QString::fromLatin1(text.method.data(), text.method.size());
        const QString pattern = QString::fromLatin1(text.route.data(), text.route.size());
        auto route = std::find_if(out.begin(), out.end(), [&](const RouteTexts &r) {
            return r.method == method && r.pattern == pattern;
        });
        // Inserting may move the list's storage, so the iterator it returns replaces the old one
        // before the field is appended.
        if (route == out.end())
            route = out.insert(out.end(), RouteTexts{method, pattern, {}});
        route->fields.append(Field{QString::fromLatin1(text.field.data(), text.field.size()), text.maxLength});
    }
    return out;
}

// The key a message names: the path's last step.
QString keyOf(const QString &path) {
    QString key = path.section(u'.', -1);
    if (key.endsWith(u"[]"))
        key.chop(2);
    return key;
}

// Recurses one path step at a time: for zones[].nom it takes zones, then looks up nom in each
// element. A missing key or another JSON type turns into an undefined value or an empty list, so
// it yields no problem.
std::optional<QString> problemAt(const QJsonValue &value, const QStringList &steps, qsizetype step,
                                 const Field &field) {
    if (step == steps.size()) {
        if (!value.isString())
            return std::nullopt;
        return bounds::lineProblem(keyOf(field.path), value.toString(), field.maxLength);
    }
    QString key = steps[step];
    const bool each = key.endsWith(u"[]");
    if (each)
        key.chop(2);
    const QJsonValue next = value.toObject().value(key);
    if (!each)
        return problemAt(next, steps, step + 1, field);
    for (const QJsonValue &item : next.toArray()) {
        if (auto problem = problemAt(item, steps, step + 1, field))
            return problem;
    }
    return std::nullopt;
}

const QHash<QString, const RouteTexts *> &byRoute() {
    static const QHash<QString, const RouteTexts *> index = [] {
        QHash<QString, const RouteTexts *> out;
        // The index keeps pointers into table()'s static list, which must therefore not be changed
        // once built.
        for (const RouteTexts &route : table())
            out.insert(route.method + u' ' + route.pattern, &route);
        return out;
    }();
    return index;
}

} // namespace

const QList<RouteTexts> &table() {
    static const QList<RouteTexts> all = [] {
        QList<RouteTexts> out = routes();
        for (RouteTexts &route : out)
            route.pattern.prepend(QLatin1String(Router::kApiPrefix));
        return out;
    }();
    return all;
}

std::optional<QString> problem(const QString &method, const QString &pattern, const QJsonValue &body) {
    // The look-up needs the pattern with its prefix and placeholders, not the path requested; a
    // route without rows passes.
    const RouteTexts *route = byRoute().value(method + u' ' + pattern);
    if (!route)
        return std::nullopt;
    for (const Field &field : route->fields) {
        if (auto problem = problemAt(body, field.path.split(u'.'), 0, field))
            return problem;
    }
    return std::nullopt;
}

} // namespace zelka::server::onelinetexts
