/*
 * Turns a picture file into the bytes and name to upload. prepareImageFile() does the work in a
 * fixed order: decode upright, shrink to the width limit, then encode as JPEG or keep as PNG. The
 * background variant runs the same function on the thread pool through prepareCatching(), which
 * carries a failure back as text, and throws it again on the awaiting side.
 */
#include "image_preparation.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "image_upload_exception.h"

namespace {
bool isJpegName(const QString &name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isPngName(const QString &name) {
    return QFileInfo(name).suffix().toLower() == QLatin1String("png");
}

QByteArray encodePng(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImageUploadException(ImageUploadException::unreadableImage(QFileInfo(path).fileName()),
                                   file.errorString());
    return file.readAll();
}

// JPEG has no alpha channel, so the picture is painted over an opaque white canvas of the same
// size before it is encoded.
QImage flattenedOnWhite(const QImage &image) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// What crosses back from the worker thread: exceptions do not travel
// through a QFuture unless they derive from QException.
struct Preparation {
    PreparedImage image;
    QString failure;
};

Preparation prepareCatching(const QString &path, ImageEncoding encoding) {
    try {
        return {prepareImageFile(path, encoding), {}};
    } catch (const ImageUploadException &e) {
        // The message doubles as the failure flag: an empty one means the picture is good.
        return {{}, e.message};
    }
}
} // namespace

QString uploadFileName(const QString &path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (isJpegName(name))
        return name;
    // A dot in first place is no suffix separator: "photo.heic" gives "photo.jpg", but ".png"
    // gives ".png.jpg".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".jpg");
}

QImage fitToWidth(const QImage &image, int maxWidth) {
    if (maxWidth <= 0 || image.width() <= maxWidth)
        return image;
    return image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
}

QByteArray encodeJpeg(const QImage &image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(1, quality, 100));
    writer.write(image.hasAlphaChannel() ? flattenedOnWhite(image) : image);
    return bytes;
}

PreparedImage prepareImageFile(const QString &path, ImageEncoding encoding) {
    const QString fileName = uploadFileName(path);
    QImageReader reader(path);
    // Must be set before read(), which then applies the orientation stored in the file; the width
    // limit thus concerns the upright picture.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw ImageUploadException(ImageUploadException::unreadableImage(QFileInfo(path).fileName()),
                                   reader.errorString());
    const QImage fitted = fitToWidth(image, encoding.maxWidth);
    if (encoding.keepPng && isPngName(path)) {
        // The original bytes can be reused only if the picture was neither scaled nor turned;
        // otherwise they would no longer match the size reported with them.
        const bool unchanged =
            fitted.size() == image.size() && reader.transformation() == QImageIOHandler::TransformationNone;
        // The PNG keeps its own file name, as uploadFileName() would have given it a ".jpg"
        // ending.
        return {unchanged ? fileBytes(path) : encodePng(fitted), QFileInfo(path).fileName(), fitted.size()};
    }
    return {encodeJpeg(fitted, encoding.quality), fileName, fitted.size()};
}

QCoro::Task<PreparedImage> prepareImageFileInBackground(QString path, ImageEncoding encoding) {
    const Preparation done = co_await QtConcurrent::run(prepareCatching, path, encoding);
    if (!done.failure.isEmpty())
        throw ImageUploadException(done.failure);
    co_return done.image;
}
