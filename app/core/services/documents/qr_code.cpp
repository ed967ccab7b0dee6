/*
 * Turns text into a QR code with libqrencode and keeps it as a flat, row-by-row list of dark and
 * light modules. encode() copies the modules out of the library's structure, which is then freed.
 * toImage() reads them back through isDark() and paints one square for each dark module.
 */
#include "qr_code.h"

#include <QPainter>
#include <memory>

#include <qrencode.h>

#include "document_error.h"

namespace {
QRecLevel toQrLevel(QrCode::Level level) {
    switch (level) {
    case QrCode::Level::L:
        return QR_ECLEVEL_L;
    case QrCode::Level::Q:
        return QR_ECLEVEL_Q;
    case QrCode::Level::H:
        return QR_ECLEVEL_H;
    case QrCode::Level::M:
        break;
    }
    return QR_ECLEVEL_M;
}

struct QrFree {
    void operator()(QRcode *code) const { QRcode_free(code); }
};
} // namespace

QrCode QrCode::encode(const QString &text, Level level) {
    if (text.isEmpty())
        throw DocumentError(QStringLiteral("Rien à mettre dans le code QR"));
    // Capacity depends on bytes, not characters: "é" takes two. The version 0 passed below lets
    // the library pick the smallest symbol that fits.
    const QByteArray bytes = text.toUtf8();
    // Byte mode for everything: the readers decode it as UTF-8, while the
    // Kanji mode would misread some accented texts.
    std::unique_ptr<QRcode, QrFree> encoded(QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, toQrLevel(level)));
    if (!encoded)
        throw DocumentError(QStringLiteral("Texte trop long pour un code QR"));
    QrCode code;
    code.m_size = encoded->width;
    code.m_modules.resize(qsizetype(code.m_size) * code.m_size);
    // The library gives one byte per module, whose lowest bit is 1 for dark; the other bits are
    // masked off.
    for (qsizetype i = 0; i < code.m_modules.size(); ++i)
        code.m_modules[i] = (encoded->data[i] & 1) != 0;
    return code;
}

bool QrCode::isDark(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    // With a size of 21, x = 2 and y = 1 read index 23.
    return m_modules[qsizetype(y) * m_size + x];
}

QImage QrCode::toImage(int moduleSize, QColor dark) const {
    // The quiet zone counts twice, once for each side.
    const int side = (m_size + 2 * kQuietZone) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (isDark(x, y))
                painter.fillRect((x + kQuietZone) * moduleSize, (y + kQuietZone) * moduleSize, moduleSize,
                                 moduleSize, dark);
    return image;
}
