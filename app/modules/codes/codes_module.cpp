// Reading codes in pictures with ZXing: loaded by LazyModule the first time
// a picture is read, so a start that scans nothing never maps ZXing.
#include <QImage>
#include <QString>
#include <QVariantList>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {
QVariant textOf(const ZXing::Result &result) {
    if (result.contentType() == ZXing::ContentType::Binary)
        return {};
    return QString::fromStdString(result.text());
}
} // namespace

extern "C" {

// The codes found in `image`, in reading order: each a text, or a null
// QVariant when its content is not text (raw bytes).
Q_DECL_EXPORT void zelka_read_codes(const QImage &image, QVariantList *codes) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            codes->append(textOf(result));
}
}
