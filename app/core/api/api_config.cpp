#include "api_config.h"

#include <QUrl>

namespace {
QString g_baseUrl;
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

QString encodePathSegment(const QString &identifier) {
    // "." is encoded too: a segment made only of dots would otherwise be
    // read as "this folder" or "the parent folder". An empty id still
    // occupies its own segment.
    QByteArray encoded = QUrl::toPercentEncoding(identifier, QByteArray(), QByteArrayLiteral("."));
    if (encoded.isEmpty())
        encoded = QByteArrayLiteral("%20");
    return QString::fromLatin1(encoded);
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
