#include "code_reader.h"

#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <QCoro/QCoroFuture>

#include "core/platform/lazy_module.h"

namespace {
using ReadCodes = void (*)(const QImage &, QVariantList *);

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
    // ZXing lives in a module of its own, mapped the first time a picture is
    // read. Without it (a damaged installation, already warned about) no
    // code is found.
    static const auto readCodes = LazyModule::function<ReadCodes>("AppCodes", "zelka_read_codes");
    QVariantList codes;
    if (readCodes)
        readCodes(image, &codes);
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
