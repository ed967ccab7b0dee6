#include "dataurl_image_provider.h"

#include <QCryptographicHash>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRunnable>
#include <QThreadPool>

namespace {
QMutex registryLock;
QHash<QString, QString> &registry() {
    static QHash<QString, QString> urls;
    return urls;
}

QString lookUp(const QString &key) {
    QMutexLocker lock(&registryLock);
    return registry().value(key);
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
    QMutexLocker lock(&registryLock);
    registry().insert(key, url);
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
