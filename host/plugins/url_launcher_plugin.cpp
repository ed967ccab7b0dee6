/*
 * Checks an address, then reports that it may be opened or hands it to the desktop. Both channel
 * methods go through takeAllowedUrl, which parses the address and accepts it by scheme or, for a
 * local file, by where the file really lies. A refusal is answered there, so the methods reply
 * only when it returns true.
 */
#include "url_launcher_plugin.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>

UrlLauncherPlugin::UrlLauncherPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("canLaunch"), &UrlLauncherPlugin::canLaunch);
    addMethod(QStringLiteral("launch"), &UrlLauncherPlugin::launch);
}

bool UrlLauncherPlugin::isAllowedScheme(const QString &scheme) {
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel")};
    return allowed.contains(scheme.toLower());
}

bool UrlLauncherPlugin::isPrivateDocument(const QUrl &url) {
    if (!url.isLocalFile())
        return false;
    // Types the desktop shows, never runs: no launchers, scripts or programs.
    static const QStringList viewable = {QStringLiteral("pdf"), QStringLiteral("png"),
                                         QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("txt"), QStringLiteral("csv")};
    // Links and ".." resolved first, so nothing can point out of the folder.
    const QFileInfo file(QFileInfo(url.toLocalFile()).canonicalFilePath());
    const QFileInfo folder(file.absolutePath());
    // Canonical like the file's path, or a cache reached through a symbolic link would never
    // compare equal. It is empty when the folder does not exist, hence the isEmpty test below.
    const QString cache =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).canonicalFilePath();
    const QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The file must sit directly in a "documents-" folder that is itself a direct child of the
    // cache: <cache>/documents-ab/r.pdf passes, <cache>/documents-ab/x/r.pdf does not. Folder mode
    // 0700 passes, 0750 fails on the group bits. A missing file has an empty canonical path and
    // fails isFile.
    return file.isFile() && viewable.contains(file.suffix().toLower()) && !cache.isEmpty() &&
           folder.absolutePath() == cache && folder.fileName().startsWith(QStringLiteral("documents-")) &&
           !(folder.permissions() & shared);
}

// On false the reply has already been given, so a caller must not answer again.
bool UrlLauncherPlugin::takeAllowedUrl(const QVariantMap &args, QObject *reply, QUrl *url) {
    *url = QUrl(args.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!url->isValid() || url->isEmpty()) {
        fail(reply, QStringLiteral("invalid_argument"), QStringLiteral("Adresse invalide"));
        return false;
    }
    if (!isAllowedScheme(url->scheme()) && !isPrivateDocument(*url)) {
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
