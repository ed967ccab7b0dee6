#pragma once

#include <QImage>
#include <QString>

// Text as UTF-8 std::string (the library's newer interface).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

// Reads a QR code off a picture the way a phone's scanner would, so a test
// checks what people get, not how the modules were laid out.
struct ReadQr {
    bool found = false;
    QString text;
    QString level;
};

inline ReadQr readQr(const QImage &picture) {
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return {true, QString::fromStdString(result.text()), QString::fromStdString(result.ecLevel())};
}
