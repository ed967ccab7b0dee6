#include "http/router.h"

#include <QUrl>

namespace zelka::server {

// A segment is what lies between two slashes, decoded once it is cut out:
// an encoded slash ("%2F") stays inside its segment, and an empty segment
// ("//", a trailing "/") is one, which no route has. Dropping them would
// let "/events/%2F" or "/events/" answer as the list "/events".
QStringList Router::split(const QString &encodedPath) {
    if (!encodedPath.startsWith(u'/'))
        return {};
    QStringList parts = encodedPath.mid(1).split(u'/');
    for (QString &part : parts)
        part = QUrl::fromPercentEncoding(part.toUtf8());
    return parts;
}

namespace {
QString underApiPrefix(const QString &pattern) {
    const QString prefix = QString::fromLatin1(Router::kApiPrefix);
    return pattern.startsWith(prefix) ? pattern : prefix + pattern;
}
} // namespace

void Router::add(const QString &method, const QString &pattern, Handler handler, RouteOptions options) {
    addAbsolute(method, underApiPrefix(pattern), std::move(handler), std::move(options));
}

void Router::addDeferred(const QString &method, const QString &pattern, DeferredHandler handler,
                         RouteOptions options) {
    addAbsoluteDeferred(method, underApiPrefix(pattern), std::move(handler), std::move(options));
}

void Router::addAbsoluteDeferred(const QString &method, const QString &pattern, DeferredHandler handler,
                                 RouteOptions options) {
    options.anonymousIdempotencyScope = nullptr;
    m_routes.append(
        Route{method.toUpper(), pattern, split(pattern), Handler(), std::move(options), std::move(handler)});
}

void Router::addOffloaded(const QString &method, const QString &pattern, OffloadedHandler handler,
                          RouteOptions options) {
    addAbsoluteOffloaded(method, underApiPrefix(pattern), std::move(handler), std::move(options));
}

void Router::addAbsoluteOffloaded(const QString &method, const QString &pattern, OffloadedHandler handler,
                                  RouteOptions options) {
    Route route{method.toUpper(), pattern, split(pattern), Handler(), std::move(options), DeferredHandler()};
    route.offloaded = std::move(handler);
    m_routes.append(std::move(route));
}

void Router::addAbsolute(const QString &method, const QString &pattern, Handler handler,
                         RouteOptions options) {
    m_routes.append(Route{method.toUpper(), pattern, split(pattern), std::move(handler), std::move(options)});
}

QList<Router::Signature> Router::signatures() const {
    QList<Signature> out;
    for (const Route &route : m_routes)
        out.append({route.method, route.pattern});
    return out;
}

Router::Match Router::match(const QString &method, const QString &encodedPath) const {
    // Among the routes that fit, the one with the most literal segments wins,
    // so "/x/dashboard" beats "/x/{id}" whatever the order they were added in.
    const QStringList parts = split(encodedPath);
    Match result;
    int bestLiterals = -1;
    for (const Route &route : m_routes) {
        if (route.segments.size() != parts.size())
            continue;
        QHash<QString, QString> params;
        int literals = 0;
        bool ok = true;
        for (qsizetype i = 0; i < parts.size() && ok; ++i) {
            const QString &seg = route.segments[i];
            if (seg.size() > 2 && seg.startsWith(u'{') && seg.endsWith(u'}')) {
                // No record is named by nothing.
                ok = !parts[i].isEmpty();
                params.insert(seg.mid(1, seg.size() - 2), parts[i]);
            } else {
                ok = seg == parts[i];
                ++literals;
            }
        }
        if (!ok)
            continue;
        if (route.method != method) {
            if (result.outcome == Outcome::NotFound)
                result.outcome = Outcome::WrongMethod;
            continue;
        }
        if (literals > bestLiterals) {
            bestLiterals = literals;
            result.outcome = Outcome::Found;
            result.route = &route;
            result.params = std::move(params);
        }
    }
    return result;
}

} // namespace zelka::server
