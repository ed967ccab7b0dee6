/*
 * Downloads a poster's logo without ever failing towards the caller: a refused address, a timeout,
 * an HTTP error or an exception all end as a null image. The address check runs first, so nothing
 * is requested for a refused one.
 */
#include "poster_logo.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

#include <QCoro/QCoroNetworkReply>

bool isPosterLogoAddress(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QCoro::Task<QImage> fetchPosterLogo(QString address, std::chrono::milliseconds limit) {
    if (!isPosterLogoAddress(address))
        co_return QImage();
    try {
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(address.trimmed(), QUrl::StrictMode));
        // Declared after the manager, so it is destroyed first; the manager is its parent and
        // would otherwise delete it too.
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        const bool finished = co_await qCoro(reply.get()).waitForFinished(limit);
        if (!finished || !reply->isFinished()) {
            reply->abort();
            co_return QImage();
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError || status != 200 || body.isEmpty())
            co_return QImage();
        // Bytes that don't decode give a null image here.
        co_return QImage::fromData(body);
    } catch (...) {
        co_return QImage();
    }
}
