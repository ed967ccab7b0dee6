#include "url_launcher_plugin.h"

#include <QDesktopServices>

UrlLauncherPlugin::UrlLauncherPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("canLaunch"), &UrlLauncherPlugin::canLaunch);
    addMethod(QStringLiteral("launch"), &UrlLauncherPlugin::launch);
}

bool UrlLauncherPlugin::isAllowedScheme(const QString &scheme) {
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel")};
    return allowed.contains(scheme.toLower());
}

bool UrlLauncherPlugin::takeAllowedUrl(const QVariantMap &args, QObject *reply, QUrl *url) {
    *url = QUrl(args.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!url->isValid() || url->isEmpty()) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Adresse invalide"));
        return false;
    }
    if (!isAllowedScheme(url->scheme())) {
        fail(reply, QStringLiteral("refused"),
             QStringLiteral("Adresse non autorisée : %1").arg(url->scheme()));
        return false;
    }
    return true;
}

void UrlLauncherPlugin::canLaunch(const QVariantMap &args, QObject *reply) {
    QUrl url;
    if (takeAllowedUrl(args, reply, &url))
        finish(reply, true);
}

void UrlLauncherPlugin::launch(const QVariantMap &args, QObject *reply) {
    QUrl url;
    if (takeAllowedUrl(args, reply, &url))
        finish(reply, QDesktopServices::openUrl(url));
}
