/*
 * Resolves the upload settings and builds the upload address from them. Each getter goes through
 * settingOr(), which prefers the setter's value, then the environment, then the built-in one.
 * Nothing is cached, so a changed setting counts from the next call. isSafe() is a separate check
 * that callers make on the finished address.
 */
#include "image_service_config.h"

#include <QHostAddress>

#include "core/api/api_config.h"

namespace {
QString g_serviceUrl;
QString g_cloudName;
QString g_uploadPreset;

// An empty override counts as not set, so passing an empty string to a setter restores the
// environment or built-in value. A variable holding only spaces is ignored too.
QString settingOr(const QString &override, const char *variable, const char *builtIn) {
    if (!override.isEmpty())
        return override;
    const QString fromEnv = qEnvironmentVariable(variable).trimmed();
    return fromEnv.isEmpty() ? QString::fromLatin1(builtIn) : fromEnv;
}
} // namespace

QString ImageServiceConfig::serviceUrl() {
    return settingOr(g_serviceUrl, "ZELKA_IMAGE_SERVICE_URL", kBuiltInServiceUrl);
}

QString ImageServiceConfig::cloudName() {
    return settingOr(g_cloudName, "ZELKA_IMAGE_CLOUD", kBuiltInCloudName);
}

QString ImageServiceConfig::uploadPreset() {
    return settingOr(g_uploadPreset, "ZELKA_IMAGE_PRESET", kBuiltInUploadPreset);
}

void ImageServiceConfig::setServiceUrl(const QString &url) {
    g_serviceUrl = url;
}

void ImageServiceConfig::setCloudName(const QString &name) {
    g_cloudName = name;
}

void ImageServiceConfig::setUploadPreset(const QString &preset) {
    g_uploadPreset = preset;
}

QUrl ImageServiceConfig::uploadUrl() {
    QString base = serviceUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The cloud name is a setting, not code: it stays one path segment.
    return QUrl(base + QStringLiteral("/v1_1/") + encodePathSegment(cloudName()) +
                QStringLiteral("/image/upload"));
}

bool ImageServiceConfig::isSafe(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // A loopback address, not merely a name that looks like one: a host
    // called "127.0.0.1.example.com" is somewhere else entirely.
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    // QHostAddress parses literal addresses and looks no name up, so any other host name gives a
    // null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
