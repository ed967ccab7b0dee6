#include "dataurl_image_provider.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// A gallery of data-URL photos can be megabytes of text each; only the
// photos shown lately stay remembered. A delegate asks sourceFor() again
// whenever it is created, so a photo dropped here comes back (and is
// decoded again) as soon as it is on screen once more.
constexpr qsizetype kRemembered = 64;

QMutex registryLock;
struct Registry {
    QHash<QString, QString> urls;
    QStringList order; // least recently used first
};
Registry &registry() {
    static Registry shared;
    return shared;
}

void touch(Registry &r, const QString &key) {
    r.order.removeOne(key);
    r.order.append(key);
}

void remember(const QString &key, const QString &url) {
    QMutexLocker lock(&registryLock);
    Registry &r = registry();
    r.urls.insert(key, url);
    touch(r, key);
    while (r.order.size() > kRemembered)
        r.urls.remove(r.order.takeFirst());
}

QString lookUp(const QString &key) {
    QMutexLocker lock(&registryLock);
    Registry &r = registry();
    const auto found = r.urls.constFind(key);
    if (found == r.urls.constEnd())
        return {};
    touch(r, key);
    return *found;
}

// Handed to the engine's image reader, which owns it: it frees the response
// in the response's own thread as soon as it hears `finished`. So the pool
// thread only decodes and touches nothing of the response; the watcher,
// living in the response's thread, takes the image and tells `finished`
// there. Told from the pool thread, the reader could free the response while
// that thread was still inside the emission.
class DecodeResponse : public QQuickImageResponse {
  public:
    DecodeResponse(const QString &dataUrl, QSize size) {
        connect(&m_decoding, &QFutureWatcher<QImage>::finished, this, [this] {
            m_image = m_decoding.result();
            emit finished();
        });
        m_decoding.setFuture(QtConcurrent::run(DataUrlImageProvider::decode, dataUrl, size));
    }
    QQuickTextureFactory *textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        return m_image.isNull() ? QStringLiteral("image illisible") : QString();
    }

  private:
    QFutureWatcher<QImage> m_decoding;
    QImage m_image;
};
} // namespace

QQuickImageResponse *DataUrlImageProvider::requestImageResponse(const QString &id,
                                                                const QSize &requestedSize) {
    return new DecodeResponse(lookUp(id), requestedSize);
}

QString DataUrlImageProvider::sourceFor(const QString &url) {
    if (!url.startsWith(QStringLiteral("data:")))
        return url;
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
    remember(key, url);
    return QStringLiteral("image://%1/%2").arg(QLatin1String(kId), key);
}

QImage DataUrlImageProvider::decode(const QString &dataUrl, const QSize &requestedSize) {
    const qsizetype comma = dataUrl.lastIndexOf(QLatin1Char(','));
    const QString payload = comma >= 0 ? dataUrl.mid(comma + 1) : dataUrl;
    const auto bytes =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    QImage image = QImage::fromData(*bytes);
    if (!image.isNull() && requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}
