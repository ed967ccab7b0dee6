#pragma once

#include "plugin_base.h"

#include <QUrl>

// "url_launcher" channel: canLaunch / launch {url}. Only web, mail and phone
// addresses are handed to the desktop; anything else (file:, javascript:,
// custom handlers) could run local programs and is refused. The one local
// exception: a document the app wrote in its private folder under the cache
// ("<cache>/documents-XXXXXX/<name>.pdf"), for the share sheet's "Ouvrir".
class UrlLauncherPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit UrlLauncherPlugin(QObject *parent = nullptr);

    static bool isAllowedScheme(const QString &scheme);
    static bool isPrivateDocument(const QUrl &url);

  private:
    void canLaunch(const QVariantMap &args, QObject *reply);
    void launch(const QVariantMap &args, QObject *reply);

    static bool takeAllowedUrl(const QVariantMap &args, QObject *reply, QUrl *url);
};
