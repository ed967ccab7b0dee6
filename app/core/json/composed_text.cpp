/*
 * Replaces control characters with spaces, then shortens the text to a limit with an ellipsis.
 */
#include "composed_text.h"

#include <QTextBoundaryFinder>

namespace {
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool keptInANote(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\t';
}

// At most `maxLength` code units, "…" included when cut, the cut at the
// last boundary between characters that leaves room for it.
QString cut(const QString &text, int maxLength) {
    if (text.size() <= maxLength)
        return text;
    if (maxLength < 1)
        return {};
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    // One unit is kept for the ellipsis: with a limit of 5, "abcdefgh" becomes "abcd…". A position
    // inside a character moves back to its start, so the result can be shorter than the limit.
    boundaries.setPosition(maxLength - 1);
    if (!boundaries.isAtBoundary())
        boundaries.toPreviousBoundary();
    const qsizetype at = std::max<qsizetype>(0, boundaries.position());
    return text.left(at) + QChar(0x2026);
}
} // namespace

QString fittedLine(const QString &text, int maxLength) {
    QString line = text;
    // Each unit is replaced by one space, so the length stays the same and "\r\n" gives two
    // spaces.
    for (QChar &c : line)
        if (isControl(c.unicode()) || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            c = QLatin1Char(' ');
    return cut(line, maxLength);
}

QString fittedNote(const QString &text, int maxLength) {
    QString note = text;
    for (QChar &c : note)
        if (isControl(c.unicode()) && !keptInANote(c.unicode()))
            c = QLatin1Char(' ');
    return cut(note, maxLength);
}
