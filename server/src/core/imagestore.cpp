/*
 * Recognises JPEG and PNG uploads, re-encodes them, limits how much each owner stores within a
 * time window, and keeps the results on disk or in memory. The format found from the first bytes
 * by inspectImage picks the decoder and encoder in reencodeImage, then the extension that
 * ImageStore::write gives the name. That extension is all load has to tell the MIME type of a file
 * on disk. The quota is separate bookkeeping: write and remove never touch it, so the caller asks
 * exceededBy and calls record itself.
 */
#include "core/imagestore.h"

#include "core/crypto.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace zelka::server {

namespace {

// Above any photo from a phone or a camera (8 000 × 6 000 is 48 million), and
// it bounds the memory a small, highly compressed file can claim.
constexpr qint64 kMaxPixels = 50'000'000;
constexpr int kJpegQuality = 90;

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The casts to quint8 matter because char may be signed: 0xFF would otherwise widen to -1 and
// spoil the OR. The caller must make sure that at + 1 is inside the array.
int bigEndian16(const QByteArray &bytes, qsizetype at) {
    return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}

quint32 bigEndian32(const QByteArray &bytes, qsizetype at) {
    return (quint32(bigEndian16(bytes, at)) << 16) | quint32(bigEndian16(bytes, at + 2));
}

// The IHDR chunk comes first: width and height at bytes 16 and 20.
void readPngSize(const QByteArray &bytes, ImageInfo &info) {
    // The signature takes 8 bytes, the chunk length 4, the type 4, then width and height 4 each,
    // so 24 bytes are enough. A shorter file leaves both sizes at 0.
    if (bytes.size() >= 24 && bytes.mid(12, 4) == "IHDR") {
        // The field is unsigned 32-bit in the file; capping it at INT_MAX keeps the int from
        // turning negative.
        info.width = int(qMin<quint32>(bigEndian32(bytes, 16), INT_MAX));
        info.height = int(qMin<quint32>(bigEndian32(bytes, 20), INT_MAX));
    }
}

// C4, C8 and CC lie inside the range but are not frame headers (C4 holds Huffman tables), so
// reading a size from them would give nonsense.
bool isStartOfFrame(quint8 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG segments up to the first start-of-frame, which holds the size.
void readJpegSize(const QByteArray &bytes, ImageInfo &info) {
    // Skips the two-byte FF D8 that opens the file.
    qsizetype pos = 2;
    // Each turn may read the marker pair and the two length bytes, up to pos + 3.
    while (pos + 3 < bytes.size()) {
        if (quint8(bytes[pos]) != 0xFF)
            return;
        const quint8 marker = quint8(bytes[pos + 1]);
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            pos += 2;
            continue;
        }
        // After the end marker or the start of the scan data there are no more segments to step
        // through, so the size stays 0.
        if (marker == 0xD9 || marker == 0xDA)
            return;
        const int length = bigEndian16(bytes, pos + 2);
        // In a frame header the length is followed by one byte of precision, then height before
        // width; the last byte read is at pos + 8.
        if (isStartOfFrame(marker) && pos + 8 < bytes.size()) {
            info.height = bigEndian16(bytes, pos + 5);
            info.width = bigEndian16(bytes, pos + 7);
            return;
        }
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2)
            return;
        // Adds the two marker bytes, which the length leaves out: a segment at 2 with length 16
        // puts the next one at 20.
        pos += 2 + length;
    }
}

QByteArray mimeTypeOf(const QString &name) {
    return name.endsWith(QLatin1String(".png")) ? QByteArray("image/png") : QByteArray("image/jpeg");
}

} // namespace

// Looks at the header only and decodes nothing, so a result does not mean that the rest of the
// file is readable.
std::optional<ImageInfo> inspectImage(const QByteArray &bytes) {
    ImageInfo info;
    if (bytes.startsWith(kPngSignature)) {
        info.format = QStringLiteral("png");
        info.mimeType = "image/png";
        readPngSize(bytes, info);
        return info;
    }
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        info.format = QStringLiteral("jpg");
        info.mimeType = "image/jpeg";
        readJpegSize(bytes, info);
        return info;
    }
    return std::nullopt;
}

std::optional<CleanImage> reencodeImage(const QByteArray &bytes) {
    const auto claimed = inspectImage(bytes);
    if (!claimed)
        return std::nullopt;
    const QByteArray format = claimed->format == u"png" ? QByteArray("png") : QByteArray("jpeg");
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // The size is checked before read() allocates the pixels. The product is taken in 64 bits: 50
    // 000 × 50 000 is 2.5 billion, more than an int holds.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;

    CleanImage clean{QByteArray(), *claimed};
    QBuffer output(&clean.bytes);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    if (format == "jpeg")
        writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        return std::nullopt;
    // The sizes copied from the claimed header give way to those of the picture really decoded.
    clean.info.width = image.width();
    clean.info.height = image.height();
    return clean;
}

// Only asks and records nothing. Reaching a limit exactly is still allowed.
std::optional<qint64> ImageQuota::exceededBy(const QString &owner, int count, qint64 bytes) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    prune(owner, now);
    const QList<Stored> &stored = m_stored[owner];
    qint64 storedBytes = 0;
    for (const Stored &s : stored)
        storedBytes += s.bytes;
    if (stored.size() + count <= m_maxCount && storedBytes + bytes <= m_maxBytes)
        return std::nullopt;
    // The earliest an image drops out of the window; a sure answer would need
    // to know which ones must go, and a hint is all Retry-After is.
    const qint64 waitMs = stored.isEmpty() ? m_windowMs : stored.first().atMs + m_windowMs - now;
    // Rounds up to whole seconds, at least 1: 1 500 ms gives 2.
    return qMax<qint64>(1, (waitMs + 999) / 1000);
}

// One call stands for one image, since exceededBy counts the entries of the list.
void ImageQuota::record(const QString &owner, qint64 bytes) {
    m_stored[owner].append({QDateTime::currentMSecsSinceEpoch(), bytes});
}

// Entries are appended as time passes, so the oldest is first and the loop can stop at the first
// one still inside the window. An entry exactly one window old is dropped, which agrees with the
// wait exceededBy computes.
void ImageQuota::prune(const QString &owner, qint64 now) {
    QList<Stored> &stored = m_stored[owner];
    while (!stored.isEmpty() && stored.first().atMs <= now - m_windowMs)
        stored.removeFirst();
}

bool ImageStore::isStoreName(const QString &name) {
    // The pattern must match the whole name, and it has no room for a slash or a second dot. It
    // has to stay in step with the names write builds.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}\\.(jpg|png)")));
    return re.match(name).hasMatch();
}

QString ImageStore::write(const QByteArray &bytes, const ImageInfo &info) {
    // 16 random bytes give the 32 hex digits that isStoreName expects.
    const QString name = QString::fromLatin1(crypto::randomBytes(16).toHex()) + u'.' + info.format;
    if (m_folder.isEmpty()) {
        const QMutexLocker locker(&m_memoryLock);
        m_memory.insert(name, {bytes, info.mimeType});
        return name;
    }
    if (!QDir().mkpath(m_folder))
        return {};
    // QSaveFile writes to a temporary file and puts it under its final name on commit, so a failed
    // write leaves no half-written image to be served.
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return name;
}

// A name of another shape is skipped, and a file that is already gone is not an error.
void ImageStore::remove(const QStringList &names) {
    for (const QString &name : names) {
        if (!isStoreName(name))
            continue;
        if (m_folder.isEmpty()) {
            const QMutexLocker locker(&m_memoryLock);
            m_memory.remove(name);
        } else {
            QFile::remove(QDir(m_folder).filePath(name));
        }
    }
}

std::optional<StoredImage> ImageStore::load(const QString &name) const {
    if (!isStoreName(name))
        return std::nullopt;
    if (m_folder.isEmpty()) {
        const QMutexLocker locker(&m_memoryLock);
        const auto it = m_memory.constFind(name);
        // The result is built before the locker is released, so another thread cannot remove the
        // entry in the middle of the copy.
        return it == m_memory.constEnd() ? std::nullopt : std::optional<StoredImage>(*it);
    }
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return StoredImage{file.readAll(), mimeTypeOf(name)};
}

} // namespace zelka::server
