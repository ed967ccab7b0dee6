#include "api_config.h"

#include <QHostAddress>
#include <QUrl>

namespace {
QString g_baseUrl;
QString g_marketplaceUrl;
} // namespace

QString MarketplaceConfig::baseUrl() {
    if (!g_marketplaceUrl.isEmpty())
        return g_marketplaceUrl;
    const QString fromEnv = qEnvironmentVariable("ZELKA_MARKETPLACE_URL").trimmed();
    return fromEnv.isEmpty() ? QString::fromLatin1(kBuiltInUrl) : fromEnv;
}

void MarketplaceConfig::setBaseUrl(const QString &url) {
    g_marketplaceUrl = url;
}

bool MarketplaceConfig::isSafe(const QUrl &url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    // A loopback address proper: "127.0.0.1.example.com" is not one.
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

QString ApiConfig::baseUrl() {
    if (!g_baseUrl.isEmpty())
        return g_baseUrl;
    const QString fromEnv = qEnvironmentVariable("ZELKA_API_BASE_URL").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QString::fromLatin1(kBuiltInBaseUrl);
}

void ApiConfig::setBaseUrl(const QString &url) {
    g_baseUrl = url;
}

QString ApiConfig::publicSiteOrigin() {
    return QUrl(baseUrl())
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo |
                  QUrl::StripTrailingSlash)
        .toString();
}

QString encodePathSegment(const QString &identifier) {
    // "." is encoded too: a segment made only of dots would otherwise be
    // read as "this folder" or "the parent folder". An empty id stays an
    // empty segment, which the client refuses to send.
    return QString::fromLatin1(QUrl::toPercentEncoding(identifier, QByteArray(), QByteArrayLiteral(".")));
}

QString PathPart::encoded() const {
    return m_isId ? encodePathSegment(m_text) : m_text;
}

QString apiPath(std::initializer_list<PathPart> parts) {
    QString path;
    for (const PathPart &part : parts)
        path += part.encoded();
    return path;
}
