#include "document_text.h"

#include <QFile>
#include <QRawFont>
#include <vector>

#include "document_error.h"

namespace {
constexpr char16_t kNoBreakSpace = u'\u00A0';

// The blocks where emoji live (Unicode's Extended_Pictographic characters
// and their neighbours). Outside them a character the font lacks is some
// other script, which the desktop's fonts with outlines draw.
struct Block {
    char32_t first;
    char32_t last;
};
constexpr Block kPictographBlocks[] = {
    {0x2190, 0x21FF},   // arrows (↩, ↪)
    {0x2300, 0x23FF},   // technical (⌚, ⏰, ⏳)
    {0x24C2, 0x24C2},   // Ⓜ
    {0x25A0, 0x25FF},   // geometric shapes (▶, ◀, ◻)
    {0x2600, 0x27BF},   // symbols and dingbats (☀, ☎, ✅, ❤, ➡)
    {0x2900, 0x297F},   // arrows (⤴, ⤵)
    {0x2B00, 0x2BFF},   // arrows and shapes (⬆, ⬛, ⭐, ⭕)
    {0x3030, 0x3030},   // 〰
    {0x303D, 0x303D},   // 〽
    {0x3297, 0x3299},   // ㊗, ㊙
    {0x1F000, 0x1FAFF}, // cards, enclosed letters, flags' letters, every pictograph and skin tone
};

bool inPictographBlock(char32_t c) {
    for (const Block &block : kPictographBlocks)
        if (c >= block.first && c <= block.last)
            return true;
    return false;
}

// Which characters of the pictograph blocks the documents' font draws,
// found once: a document is then the same on every computer.
class Coverage {
  public:
    Coverage() {
        // The face itself, not a font of its family: one would answer for
        // the fallback fonts too, the colour emoji one among them.
        QFile file(QStringLiteral(":/documents/fonts/NotoSans-Regular.ttf"));
        if (!file.open(QIODevice::ReadOnly))
            throw DocumentError(QStringLiteral("Police des documents introuvable"));
        const QRawFont face(file.readAll(), 12);
        for (const Block &block : kPictographBlocks)
            for (char32_t c = block.first; c <= block.last; ++c)
                m_drawn.push_back(face.supportsCharacter(c));
    }
    bool draws(char32_t c) const {
        qsizetype offset = 0;
        for (const Block &block : kPictographBlocks) {
            if (c >= block.first && c <= block.last)
                return m_drawn[size_t(offset + (c - block.first))];
            offset += qsizetype(block.last - block.first) + 1;
        }
        return true;
    }

  private:
    std::vector<bool> m_drawn;
};

const Coverage &coverage() {
    static const Coverage table;
    return table;
}

bool isVariationSelector(char32_t c) {
    return c == 0xFE0E || c == 0xFE0F;
}

// Parts of an emoji that print nothing by themselves.
bool isEmojiPart(char32_t c) {
    return isVariationSelector(c) || c == 0x20E3 /* keycap */ || (c >= 0xE0020 && c <= 0xE007F) /* tags */;
}

bool isZeroWidthJoiner(char32_t c) {
    return c == 0x200D;
}

QList<char32_t> codePoints(const QString &text) {
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.append(c.unicode());
        }
    }
    return out;
}

// The code points left once the pictographs the font cannot draw are out.
QList<char32_t> withoutPictographs(const QList<char32_t> &points) {
    const Coverage &font = coverage();
    QList<bool> dropped(points.size(), false);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (isEmojiPart(c) || (inPictographBlock(c) && !font.draws(c)))
            dropped[i] = true;
    }
    // A joiner between two parts of an emoji goes with them (one between
    // letters of a script that joins them stays).
    for (qsizetype i = 0; i < points.size(); ++i)
        if (isZeroWidthJoiner(points[i]) &&
            ((i > 0 && dropped[i - 1]) || (i + 1 < points.size() && dropped[i + 1])))
            dropped[i] = true;
    QList<char32_t> kept;
    kept.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (!dropped[i]) {
            kept.append(points[i]);
            continue;
        }
        qsizetype end = i;
        while (end + 1 < points.size() && dropped[end + 1])
            ++end;
        // "Bonjour 👉 lien" keeps one space, not two; a pictograph at the
        // start or the end of the text leaves no space there.
        const bool spaceBefore = kept.isEmpty() || kept.last() == u' ';
        const bool spaceAfter = end + 1 < points.size() && points[end + 1] == u' ';
        if (spaceBefore && spaceAfter)
            ++end;
        else if (end + 1 == points.size() && !kept.isEmpty() && kept.last() == u' ')
            kept.removeLast();
        i = end;
    }
    return kept;
}

bool isDigit(char32_t c) {
    return c >= u'0' && c <= u'9';
}

bool keptAfterSpace(char32_t c) {
    return c == u'»' || c == u':' || c == u';' || c == u'!' || c == u'?';
}
} // namespace

QString DocumentText::printable(const QString &text) {
    const QList<char32_t> points = withoutPictographs(codePoints(text));
    QString out;
    out.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        char32_t c = points[i];
        if (c == u' ') {
            const char32_t before = i > 0 ? points[i - 1] : 0;
            const char32_t after = i + 1 < points.size() ? points[i + 1] : 0;
            if (keptAfterSpace(after) || before == u'«' || (isDigit(before) && isDigit(after)))
                c = kNoBreakSpace;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar::highSurrogate(c));
            out.append(QChar::lowSurrogate(c));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}
