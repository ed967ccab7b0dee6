#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QUrl>

#include "core/app_export.h"

// What the screens may fetch from the network: pictures (product photos,
// logos, profile and space photos) from the back end, the marketplace and
// the image service that stores the uploads, nothing else. Any other address
// (one in a name or a note that a text element read as markup, one in a
// record from a scan) is refused before a byte leaves the device.
namespace RemoteImages {
// Whether the engine may fetch `url`: the back end's, the marketplace's or
// the image service's own address (scheme, host and port), or the image
// service's delivery host, over https or to a loopback address.
APP_EXPORT bool allowed(const QUrl &url);

// The engine's network access: refuses whatever allowed() refuses with a
// failed reply (the image shows as not loaded), passes the rest.
class APP_EXPORT RestrictedAccessManager : public QNetworkAccessManager {
    Q_OBJECT
  public:
    using QNetworkAccessManager::QNetworkAccessManager;

  protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};

class APP_EXPORT Factory : public QQmlNetworkAccessManagerFactory {
  public:
    QNetworkAccessManager *create(QObject *parent) override;
};
} // namespace RemoteImages
