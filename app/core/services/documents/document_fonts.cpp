#include "document_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QStringList>

#include "document_error.h"

namespace {
const QStringList kFaces = {QStringLiteral(":/documents/fonts/NotoSans-Regular.ttf"),
                            QStringLiteral(":/documents/fonts/NotoSans-Bold.ttf"),
                            QStringLiteral(":/documents/fonts/NotoSans-Italic.ttf")};

QString registerFace(const QString &resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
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
    QFont font(family());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(true);
    return font;
}
