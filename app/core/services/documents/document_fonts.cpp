#include "document_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QResource>
#include <QStringList>

#include "document_error.h"

namespace {
// Simplified Chinese's face of the system's collection: every variant draws
// every Han, kana and Hangul letter; they differ only in a few Han forms.
const QString kCjkFamily = QStringLiteral("Noto Sans CJK SC");

const QStringList kFaces = {QStringLiteral(":/documents/fonts/NotoSans-Regular.ttf"),
                            QStringLiteral(":/documents/fonts/NotoSans-Bold.ttf"),
                            QStringLiteral(":/documents/fonts/NotoSans-Italic.ttf")};

// The faces are compiled into the library uncompressed: the font database
// is given their bytes where they lie, which stay mapped as long as the
// library, rather than a heap copy of each. A compressed one (a build made
// otherwise) is read out as before.
QByteArray faceData(const QString &resource) {
    const QResource stored(resource);
    if (stored.isValid() && stored.compressionAlgorithm() == QResource::NoCompression && stored.data())
        return QByteArray::fromRawData(reinterpret_cast<const char *>(stored.data()), stored.size());
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString registerFace(const QString &resource) {
    const QByteArray data = faceData(resource);
    if (data.isEmpty())
        return {};
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.value(0);
}

QString registerFaces() {
    QString family;
    for (const QString &face : kFaces) {
        const QString registered = registerFace(face);
        if (registered.isEmpty())
            throw DocumentError(QStringLiteral("Police des documents introuvable"));
        family = registered;
    }
    return family;
}
} // namespace

QString DocumentFonts::family() {
    // Not a function-local static initialised by a throwing call: a failed
    // first try must be able to run again. Documents are built on worker
    // threads; the app registers the faces at start-up, but a document asked
    // before (or after a failed try) registers them itself (QFontDatabase is
    // thread-safe), so the registration is done under a lock.
    static QMutex lock;
    const QMutexLocker locked(&lock);
    static QString registered;
    if (registered.isEmpty())
        registered = registerFaces();
    return registered;
}

void DocumentFonts::registerAtStart() {
    try {
        family();
    } catch (const DocumentError &) {
        // Said by the first document asked, where the user sees it.
    }
}

QFont DocumentFonts::font(double pointSize, bool bold, bool italic) {
    QFont font;
    // Named rather than left to the desktop's own fallback: that one picks
    // whatever it ranks first (a bitmap face, another design) or, without a
    // CJK font, the empty box.
    font.setFamilies({family(), kCjkFamily});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(true);
    return font;
}
