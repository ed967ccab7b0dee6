/*
 * Puts a check in front of the requests made through the engine's network managers, which Factory
 * creates. createRequest() asks allowed() about the URL, then either lets Qt carry on or returns a
 * RefusedReply that reports its failure on a later turn of the event loop. allowed() first wants a
 * host reached over https or loopback, then a match with the delivery host or a configured
 * service, whose addresses it reads again at each call.
 */
#include "remote_images.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QTimer>

#include "core/api/api_config.h"
#include "core/services/image_upload/image_service_config.h"

namespace {
// Where the image service hands out the pictures uploaded to it.
constexpr char kImageDeliveryHost[] = "res.cloudinary.com";

bool secureOrLoopback(const QUrl &url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    // A port left out counts as the scheme's default: https without a port matches port 443, but
    // 8000 and 9000 on one host differ.
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// A reply that fails at once, without any request made.
class RefusedReply : public QNetworkReply {
  public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly);
        setError(ContentAccessDenied, QStringLiteral("Adresse refusée : %1").arg(request.url().host()));
        setFinished(true);
        // Reported once the caller has connected to the reply.
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(ContentAccessDenied);
            emit finished();
        });
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

  protected:
    qint64 readData(char *, qint64) override { return -1; }
};
} // namespace

bool RemoteImages::allowed(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty() || !secureOrLoopback(url))
        return false;
    if (url.scheme() == QLatin1String("https") &&
        url.host().compare(QLatin1String(kImageDeliveryHost), Qt::CaseInsensitive) == 0)
        return true;
    // An empty configured address matches nothing, since `url` has a host by now.
    for (const QString &own :
         {ApiConfig::baseUrl(), MarketplaceConfig::baseUrl(), ImageServiceConfig::serviceUrl()})
        if (sameOrigin(url, QUrl(own)))
            return true;
    return false;
}

QNetworkReply *RemoteImages::RestrictedAccessManager::createRequest(Operation op,
                                                                    const QNetworkRequest &request,
                                                                    QIODevice *outgoingData) {
    const QUrl url = request.url();
    // Local files and the app's resources never reach this point; a data:
    // address carries its bytes with it.
    if (url.scheme() == QLatin1String("data") || allowed(url))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    // The query stays out of the log, as it may carry a token.
    qWarning("Adresse refusée pour un élément d'écran : %s",
             qPrintable(url.toDisplayString(QUrl::RemoveQuery)));
    // The caller gets a reply to connect to, never null; the manager, as its parent, deletes it at
    // the latest.
    return new RefusedReply(op, request, this);
}

QNetworkAccessManager *RemoteImages::Factory::create(QObject *parent) {
    return new RestrictedAccessManager(parent);
}
