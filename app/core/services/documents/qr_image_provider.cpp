#include "qr_image_provider.h"

#include <QUrl>

#include "document_error.h"
#include "qr_code.h"

namespace {
constexpr int kDefaultSide = 256;

QImage blank(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
} // namespace

QString QrImageProvider::sourceFor(const QString &text) {
    // Every reserved character is encoded, so "/", "?" and "#" in the text
    // can never be read as parts of the image address.
    return QStringLiteral("image://qr/") + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString QrImageProvider::textOf(const QString &id) {
    // The engine hands the id over partly decoded (accents, spaces) but
    // keeps "%25" as it is, so decoding once more gives the text back.
    return QUrl::fromPercentEncoding(id.toUtf8());
}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const int wanted = requestedSize.width() > 0 ? requestedSize.width() : kDefaultSide;
    QImage image;
    try {
        const QrCode code = QrCode::encode(textOf(id));
        const int modules = code.size() + 2 * QrCode::kQuietZone;
        image = code.toImage(qMax(1, wanted / modules));
    } catch (const DocumentError &) {
        image = blank(wanted);
    }
    if (size)
        *size = image.size();
    return image;
}
