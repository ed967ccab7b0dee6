/*
 * Finds the length limit of a form field and shortens text to a given limit. Lengths are counted
 * in UTF-16 units, so an emoji outside the basic plane counts as two. Text is cleaned to one line
 * before it is measured, since cleaning can shorten it enough to avoid a cut.
 */
#include "core/api/text_bounds.h"

#include "bounds/text_bounds.h"

#include <QLoggingCategory>
#include <QTextBoundaryFinder>

namespace {

Q_LOGGING_CATEGORY(lcBounds, "zelka.bounds")

bool breaksTheLine(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'\u2028' || c == u'\u2029';
}

// One line, every character whole.
QString oneLine(const QString &text) {
    QString out;
    out.reserve(text.size());
    // Set while inside a run of control characters, so "a\r\n\tb" gives "a b"; ordinary spaces are
    // copied as they are.
    bool blank = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (breaksTheLine(c.unicode())) {
            if (!blank)
                out += u' ';
            blank = true;
            continue;
        }
        blank = false;
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out.trimmed();
}

} // namespace

int TextBounds::of(const QString &route, const QString &field) {
    const qsizetype space = route.indexOf(u' ');
    // Named locals keep the bytes alive while the string_views below point at them.
    const QByteArray method = route.left(space).toLatin1();
    const QByteArray path = route.mid(space + 1).toLatin1();
    const QByteArray key = field.toLatin1();
    const int bound = zelka::textbounds::textBound(std::string_view(method.constData(), method.size()),
                                                      std::string_view(path.constData(), path.size()),
                                                      std::string_view(key.constData(), key.size()));
    if (bound == 0)
        qCWarning(lcBounds) << "no bound for" << route << field;
    return bound;
}

QString TextBounds::fitted(const QString &text, int maxLength) {
    const QString line = oneLine(text);
    if (line.size() <= maxLength)
        return line;
    if (maxLength <= 0)
        return {};
    static const QString ellipsis = QStringLiteral("…");
    // The last boundary between whole characters that leaves room for "…".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    // With maxLength 10 the search starts at 10 and moves strictly back, so the cut is at 9 or
    // less.
    finder.setPosition(maxLength - ellipsis.size() + 1);
    const qsizetype cut = finder.toPreviousBoundary();
    // If the first whole character is already too long, the cut is 0 and "…" stands alone.
    return line.left(qMax<qsizetype>(cut, 0)).trimmed() + ellipsis;
}
