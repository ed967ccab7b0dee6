#include "dataurl_image_provider.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRunnable>
#include <QStringList>
#include <QThreadPool>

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

class DecodeResponse : public QQuickImageResponse, public QRunnable {
  public:
    DecodeResponse(QString dataUrl, QSize size) : m_dataUrl(std::move(dataUrl)), m_size(size) {
        setAutoDelete(false);
    }
    void run() override {
        m_image = DataUrlImageProvider::decode(m_dataUrl, m_size);
        emit finished();
    }
    QQuickTextureFactory *textureFactory() const override {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        return m_image.isNull() ? QStringLiteral("image illisible") : QString();
    }

  private:
    QString m_dataUrl;
    QSize m_size;
    QImage m_image;
};
} // namespace

QQuickImageResponse *DataUrlImageProvider::requestImageResponse(const QString &id,
                                                                const QSize &requestedSize) {
    auto *response = new DecodeResponse(lookUp(id), requestedSize);
    QThreadPool::globalInstance()->start(response);
    return response;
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
