#include "code_reader.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <QCoro/QCoroFuture>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace {
QVariant textOf(const ZXing::Result &result) {
    if (result.contentType() == ZXing::ContentType::Binary)
        return {};
    return QString::fromStdString(result.text());
}

struct FileRead {
    bool loaded = false;
    QVariantList codes;
};

// (Built outside the coroutines: GCC 12 mishandles lambdas created inside them.)
std::function<QVariantList()> readJob(QImage image) {
    return [image] { return CodeReader::read(image); };
}

std::function<FileRead()> fileJob(QString path) {
    return [path] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            return FileRead{};
        return FileRead{true, CodeReader::read(image)};
    };
}
} // namespace

QVariantList CodeReader::read(const QImage &image) {
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    QVariantList codes;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            codes.append(textOf(result));
    return codes;
}

QCoro::Task<QVariantList> CodeReader::readAway(QImage image) {
    co_return co_await QtConcurrent::run(readJob(std::move(image)));
}

QCoro::Task<QVariantList> CodeReader::readFile(QString path) {
    const FileRead result = co_await QtConcurrent::run(fileJob(path));
    if (!result.loaded)
        throw ScanError(QStringLiteral("Cette image ne peut pas être ouverte."));
    co_return result.codes;
}
