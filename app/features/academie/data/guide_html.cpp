/*
 * Turns a guide's HTML into rows for a list, in two stages. First, render scans for block elements
 * and inlineRuns splits each one's content into plain and styled runs. Then layout cuts the runs
 * into pieces, words with their trailing blanks, and groups these into parts of limited size. It
 * matches tags by text and builds no tree, so an element ends at the first closing tag of its
 * name, even when another of that name is nested inside. Once one block is found, text outside the
 * blocks is left out.
 */
#include "guide_html.h"

#include <QVariantMap>
#include <algorithm>
#include <array>
#include <optional>

namespace GuideHtml {
namespace {

// Names in these lists must be in lower case, because sameNameNoCase folds only the text it
// compares them with.
constexpr std::array kBlockNames{QLatin1StringView("h2"), QLatin1StringView("h3"), QLatin1StringView("h4"),
                                 QLatin1StringView("p"),  QLatin1StringView("blockquote"),
                                 QLatin1StringView("ul"), QLatin1StringView("ol")};
constexpr std::array kItemNames{QLatin1StringView("li")};
constexpr std::array kInlineNames{QLatin1StringView("strong"), QLatin1StringView("b"), QLatin1StringView("em"),
                                  QLatin1StringView("i"), QLatin1StringView("a")};

// Element names are matched in any case, but only ASCII letters fold: a
// "ſ" or a Kelvin sign is no "s" or "k" here.
bool sameNameNoCase(QStringView text, QLatin1StringView lowerName) {
    if (text.size() != lowerName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
        if (lower != char16_t(lowerName[i].unicode()))
            return false;
    }
    return true;
}

// QChar does not count U+FEFF as a space, so it is added by hand. A no-break space does count, so
// it ends a word as a plain space does.
bool isBlank(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

// QChar::isDigit would also accept the digits of other scripts, which a decimal reference may not
// use.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Offsets into the scanned text: for "<p>ab</p>", start is 0, openEnd 3, closeStart 5 and end 9.
// `attributes` is a view, valid only as long as that text.
struct Element {
    QLatin1StringView name;
    qsizetype start = 0;      // the opening "<"
    qsizetype openEnd = 0;    // just after the opening tag's ">"
    qsizetype closeStart = 0; // the closing tag's "<"
    qsizetype end = 0;        // just after the closing tag
    QStringView attributes;   // what follows the name inside the opening tag
};

// Finds, left to right, each element "<name>…</name>" whose content is the
// shortest run up to the first closing tag of the same name; the next
// search starts after that closing tag. An opening tag without its closing
// tag is no element, and the search goes on from the next "<". The closing
// tags are listed once beforehand and every cursor only moves forward, so
// unclosed or repeated tags cannot make the work grow faster than the text.
template <size_t N> class ElementScanner {
  public:
    // The scanner keeps a view of the text and copies nothing, so the caller's string must outlive
    // it. The closing tags have to be listed before the first next(), which looks them up.
    ElementScanner(QStringView text, const std::array<QLatin1StringView, N> &names, bool withAttributes)
        : m_text(text), m_names(names), m_withAttributes(withAttributes) {
        listClosingTags();
    }

    std::optional<Element> next() {
        // A "<" that opens no element costs one step, whereas a found element is jumped over
        // whole, so elements nested in it are not reported. After the last one, m_from rests at
        // the end and further calls keep returning nothing.
        for (qsizetype p = m_text.indexOf(u'<', m_from); p >= 0; p = m_text.indexOf(u'<', p + 1)) {
            if (auto element = elementAt(p)) {
                m_from = element->end;
                return element;
            }
        }
        m_from = m_text.size();
        return std::nullopt;
    }

  private:
    void listClosingTags() {
        for (qsizetype k = m_text.indexOf(QLatin1StringView("</")); k >= 0;
             k = m_text.indexOf(QLatin1StringView("</"), k + 2)) {
            for (size_t n = 0; n < N; ++n) {
                const qsizetype after = k + 2 + m_names[n].size();
                // A closing tag counts only in its exact form: "</P>" is listed under "p", "</p >"
                // is not. The bound check comes first so that the character after the name can be
                // read.
                if (after < m_text.size() && m_text[after] == u'>' &&
                    sameNameNoCase(m_text.mid(k + 2, m_names[n].size()), m_names[n]))
                    m_closings[n].append(k);
            }
        }
    }

    std::optional<Element> elementAt(qsizetype p) {
        for (size_t n = 0; n < N; ++n) {
            const QLatin1StringView name = m_names[n];
            const qsizetype afterName = p + 1 + name.size();
            // The name must be followed by at least one more character, which the tests below
            // read.
            if (afterName >= m_text.size() || !sameNameNoCase(m_text.mid(p + 1, name.size()), name))
                continue;
            Element element{name, p, 0, 0, 0, {}};
            if (m_text[afterName] == u'>') {
                element.openEnd = afterName + 1;
            } else if (m_withAttributes && isBlank(m_text[afterName])) {
                const qsizetype gt = nextGreaterThan(afterName + 1);
                // No ">" is left in the text, so no other name could complete a tag here either.
                if (gt < 0)
                    return std::nullopt;
                element.attributes = m_text.mid(afterName, gt - afterName);
                element.openEnd = gt + 1;
            } else {
                // The name was only the start of a longer one, as "b" is of "<br>", or it has
                // attributes and this scan takes none: "<p class=...>" opens no block in render.
                // Since the next character settles it, the order of the names does not matter.
                continue;
            }
            const qsizetype close = closingFrom(n, element.openEnd);
            if (close < 0)
                return std::nullopt;
            element.closeStart = close;
            // The 3 stands for "</" and ">" around the name: a "</p>" at 5 ends at 5 + 3 + 1 = 9.
            element.end = close + 3 + name.size();
            return element;
        }
        return std::nullopt;
    }

    // The first closing tag of names[n] at or after `from`; the queries of
    // one name only ever move forward.
    qsizetype closingFrom(size_t n, qsizetype from) {
        // The cursor never goes back, so calls for one name must come with a growing `from`. They
        // do, as next() tries each "<" from left to right.
        const QList<qsizetype> &closings = m_closings[n];
        qsizetype &cursor = m_cursors[n];
        while (cursor < closings.size() && closings[cursor] < from)
            ++cursor;
        return cursor < closings.size() ? closings[cursor] : -1;
    }

    qsizetype nextGreaterThan(qsizetype from) {
        // The last answer is reused while it still holds. If a search from 5 found 20, a query
        // from 12 also gets 20, and one from 21 searches again. A result of -1 holds for every
        // later start, so a text full of unclosed tags is not searched to its end each time.
        if (m_gtFrom < 0 || from < m_gtFrom || (m_gt >= 0 && m_gt < from)) {
            m_gtFrom = from;
            m_gt = m_text.indexOf(u'>', from);
        }
        return m_gt;
    }

    QStringView m_text;
    std::array<QLatin1StringView, N> m_names;
    bool m_withAttributes;
    qsizetype m_from = 0;
    std::array<QList<qsizetype>, N> m_closings;
    std::array<qsizetype, N> m_cursors{};
    qsizetype m_gtFrom = -1;
    qsizetype m_gt = -1;
};

QStringView contentOf(QStringView text, const Element &e) {
    return text.mid(e.openEnd, e.closeStart - e.openEnd);
}

// The value of an href attribute, quoted or not; empty when there is none.
QString hrefOf(QStringView attributes) {
    // Attributes are read one after the other until the first href, whatever its case; a later
    // duplicate is not looked at. In " class=x href='a'", the first pass reads class and x, the
    // second returns "a". Every pass moves `i` forward, even over a stray "=", so the loop ends.
    qsizetype i = 0;
    const qsizetype n = attributes.size();
    while (i < n) {
        while (i < n && (isBlank(attributes[i]) || attributes[i] == u'/'))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && !isBlank(attributes[i]) && attributes[i] != u'=' && attributes[i] != u'/')
            ++i;
        const QStringView name = attributes.mid(nameStart, i - nameStart);
        while (i < n && isBlank(attributes[i]))
            ++i;
        QStringView value;
        if (i < n && attributes[i] == u'=') {
            ++i;
            while (i < n && isBlank(attributes[i]))
                ++i;
            if (i < n && (attributes[i] == u'"' || attributes[i] == u'\'')) {
                const QChar quote = attributes[i++];
                const qsizetype valueStart = i;
                while (i < n && attributes[i] != quote)
                    ++i;
                value = attributes.mid(valueStart, i - valueStart);
                // Steps over the closing quote. If the quote never closes, the value runs to the
                // end and `i` passes `n`, which the "i < n" tests allow for.
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && !isBlank(attributes[i]))
                    ++i;
                value = attributes.mid(valueStart, i - valueStart);
            }
        }
        // References are decoded before trimming, so blanks written as references at either end go
        // too. An href without a value gives "".
        if (sameNameNoCase(name, QLatin1StringView("href")))
            return decode(value.toString()).trimmed();
    }
    return {};
}

// Tags go before references are decoded. The other way round, "&lt;b&gt;" would become "<b>" and
// be stripped instead of shown.
Run plainRun(QStringView text) {
    return Run{decode(stripTags(text.toString())), false, false, false, {}};
}

// A run takes the style of its outer element only: plainRun strips the tags inside, so an "em"
// within a "strong" comes out bold but not italic. The last branch stands for "a", the one inline
// name left; a new name in kInlineNames would become a link unless it gets its own branch.
Run styledRun(QStringView text, const Element &e) {
    Run run = plainRun(contentOf(text, e));
    if (e.name == QLatin1StringView("strong") || e.name == QLatin1StringView("b"))
        run.bold = true;
    else if (e.name == QLatin1StringView("em") || e.name == QLatin1StringView("i"))
        run.italic = true;
    else {
        run.link = true;
        run.href = hrefOf(e.attributes);
    }
    return run;
}

QList<Block> listRows(QStringView content, bool ordered) {
    QList<Block> rows;
    ElementScanner scanner(content, kItemNames, false);
    while (auto item = scanner.next()) {
        // The marker counts the rows already made, so the first item is "1." and an empty item
        // still takes a number. Text between the items is left out.
        const QString marker =
            ordered ? QString::number(rows.size() + 1) + QLatin1Char('.') : QStringLiteral("•");
        rows.append(Block{QStringLiteral("li"), marker, inlineRuns(contentOf(content, *item).toString())});
    }
    return rows;
}

QList<Block> blocksOf(QStringView html, const Element &e) {
    const QStringView content = contentOf(html, e);
    if (e.name == QLatin1StringView("ul") || e.name == QLatin1StringView("ol"))
        return listRows(content, e.name == QLatin1StringView("ol"));
    return {Block{e.name.toString(), {}, inlineRuns(content.toString())}};
}

// A decimal reference's character, or nothing when the number names no
// character (beyond Unicode, a surrogate half, or zero): it then shows as
// written.
std::optional<char32_t> codePointOf(QStringView digits) {
    // Leading zeros are dropped before the length test, so "0000000233" still reads as 233. One
    // digit is kept, so that "000" becomes "0" and is refused below.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    // The highest code point, 0x10FFFF, is 1114111 and has seven digits. Anything longer is out of
    // range, and stopping here keeps toUInt from overflowing.
    if (digits.size() > 7)
        return std::nullopt;
    const uint value = digits.toUInt();
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

QString decodeDecimalReferences(const QString &text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1StringView("&#"), i);
        if (amp < 0)
            break;
        // In "A&#233;B", amp is 1 and j runs from 3 to 6, the ";". The digits "233" give "é", and
        // reading goes on at 7.
        qsizetype j = amp + 2;
        while (j < text.size() && isAsciiDigit(text[j]))
            ++j;
        std::optional<char32_t> code;
        if (j > amp + 2 && j < text.size() && text[j] == u';')
            code = codePointOf(QStringView(text).mid(amp + 2, j - amp - 2));
        if (code) {
            out += QStringView(text).mid(i, amp - i);
            // fromUcs4 makes two QChars of a character above 0xFFFF, which a single QChar could
            // not hold.
            out += QString::fromUcs4(&*code, 1);
            i = j + 1;
        } else {
            // Not a usable reference: the text up to and including the "&" is copied as it stands
            // and the search resumes just after it. "&#x41;" ends here too, as it has no decimal
            // digit after the "#".
            out += QStringView(text).mid(i, amp + 1 - i);
            i = amp + 1;
        }
    }
    out += QStringView(text).mid(i);
    return out;
}

// Words with the blanks after them, glued across style changes so that a
// word half bold never breaks in its middle.
class PieceBuilder {
  public:
    // Called once per run, in reading order, with finish() last; the unfinished word is carried
    // over from one run to the next. The runs "Un ", bold "mot" and "s fin" give three pieces: "Un
    // ", then "mots " in two fragments, then "fin".
    void add(const Run &run) {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const QChar c = run.text[i];
            // A "\r\n" pair makes one break: the "\r" is passed over and the "\n" adds it. A lone
            // "\r" breaks the line by itself.
            if (c == u'\r' && i + 1 < run.text.size() && run.text[i + 1] == u'\n')
                continue;
            if (c == u'\n' || c == u'\r')
                lineBreak();
            else
                append(c, run, isBlank(c));
        }
    }

    QVariantList finish() {
        flushPiece();
        return m_pieces;
    }

  private:
    void append(QChar c, const Run &run, bool blank) {
        // A word starting after blanks closes the piece before it. This comes before the style
        // test, so that a new style alone closes the fragment but leaves the piece open.
        if (!blank && m_inTrailingBlanks)
            flushPiece();
        m_inTrailingBlanks = blank;
        if (!m_fragText.isEmpty() && !sameStyle(m_fragStyle, run))
            closeFragment();
        if (m_fragText.isEmpty())
            m_fragStyle = Run{{}, run.bold, run.italic, run.link, run.href};
        m_fragText += c;
    }

    void lineBreak() {
        // The word before the break must be stored first, or it would land after it. A break is a
        // blank line when it comes first or follows another: "a\n\nb" gives a, a break, a blank
        // line, then b.
        flushPiece();
        const bool blankLine =
            m_pieces.isEmpty() || m_pieces.last().toMap().value(QStringLiteral("lineBreak")).toBool();
        m_pieces.append(QVariantMap{{QStringLiteral("frags"), QVariantList()},
                                    {QStringLiteral("lineBreak"), true},
                                    {QStringLiteral("blankLine"), blankLine}});
    }

    void closeFragment() {
        if (m_fragText.isEmpty())
            return;
        m_frags.append(QVariantMap{{QStringLiteral("text"), m_fragText},
                                   {QStringLiteral("bold"), m_fragStyle.bold},
                                   {QStringLiteral("italic"), m_fragStyle.italic},
                                   {QStringLiteral("link"), m_fragStyle.link},
                                   {QStringLiteral("href"), m_fragStyle.href}});
        m_fragText.clear();
    }

    // The open fragment joins the piece before the piece is stored. With nothing pending no piece
    // is added, so breaks in a row leave no empty words between them.
    void flushPiece() {
        closeFragment();
        if (!m_frags.isEmpty())
            m_pieces.append(QVariantMap{{QStringLiteral("frags"), m_frags},
                                        {QStringLiteral("lineBreak"), false},
                                        {QStringLiteral("blankLine"), false}});
        m_frags.clear();
        m_inTrailingBlanks = false;
    }

    static bool sameStyle(const Run &a, const Run &b) {
        return a.bold == b.bold && a.italic == b.italic && a.link == b.link && a.href == b.href;
    }

    QVariantList m_pieces;
    QVariantList m_frags;
    QString m_fragText;
    Run m_fragStyle;
    bool m_inTrailingBlanks = false;
};

} // namespace

// Drops whatever lies between a "<" and the next ">", element or not, but keeps "<>" and a "<"
// that never closes. "a<b>c<>d" becomes "ac<>d", and "2 < 3" stays whole.
QString stripTags(const QString &text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0)
            break;
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0)
            break; // no tag can close any more
        if (gt == lt + 1) {
            out += QStringView(text).mid(i, gt + 1 - i); // "<>" is no tag
        } else {
            out += QStringView(text).mid(i, lt - i);
        }
        i = gt + 1;
    }
    out += QStringView(text).mid(i);
    return out;
}

// Decimal references come last, so what they produce is not decoded again: "&#38;lt;" ends as
// "&lt;". Other named references, such as "&eacute;", stay as written.
QString decode(const QString &text) {
    QString out = text;
    out.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));
    out.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    out.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    out.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    out.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    out.replace(QLatin1StringView("&#39;"), QLatin1StringView("'"));
    return decodeDecimalReferences(out);
}

// Plain and styled runs alternate, starting and ending with a plain one: n elements give 2n + 1
// runs. "a <b>c</b>" gives "a ", bold "c" and "". Empty runs do no harm, since PieceBuilder goes
// character by character.
QList<Run> inlineRuns(const QString &text) {
    QList<Run> runs;
    ElementScanner scanner(QStringView(text), kInlineNames, true);
    qsizetype from = 0;
    while (auto e = scanner.next()) {
        runs.append(plainRun(QStringView(text).mid(from, e->start - from)));
        runs.append(styledRun(text, *e));
        from = e->end;
    }
    runs.append(plainRun(QStringView(text).mid(from)));
    return runs;
}

QList<Block> render(const QString &html) {
    QList<Block> blocks;
    bool found = false;
    ElementScanner scanner(QStringView(html), kBlockNames, false);
    while (auto e = scanner.next()) {
        found = true;
        blocks.append(blocksOf(html, *e));
    }
    // `found` is kept apart from the block count because a list without items is an element that
    // yields no block; such a text must not fall back to "plain". The fallback only strips tags
    // and leaves references as written.
    if (!found)
        blocks.append(Block{QStringLiteral("plain"), {}, {Run{stripTags(html), false, false, false, {}}}});
    return blocks;
}

QVariantList layout(const QList<Block> &blocks) {
    QVariantList out;
    for (const Block &block : blocks) {
        PieceBuilder builder;
        QString text;
        for (const Run &run : block.runs) {
            builder.add(run);
            text += run.text;
        }
        const QVariantList pieces = builder.finish();
        // A long block goes out in parts, so that the reader only builds the
        // parts in view; each part starts on a new line.
        qsizetype from = 0;
        // The body runs at least once, so a block without pieces still gets its row. Otherwise
        // kPiecesPerPart must be above zero for `from` to advance. One piece more than that limit
        // gives two rows: a full one with "continues" set, then one of a single piece with
        // "continued" set.
        do {
            const bool first = from == 0;
            const qsizetype count = std::min<qsizetype>(kPiecesPerPart, pieces.size() - from);
            // Only the first part carries the marker and the block's whole text, so a long list
            // item shows its bullet or number once.
            out.append(QVariantMap{{QStringLiteral("kind"), block.kind},
                                   {QStringLiteral("marker"), first ? block.marker : QString()},
                                   {QStringLiteral("text"), first ? text : QString()},
                                   {QStringLiteral("pieces"), pieces.mid(from, count)},
                                   {QStringLiteral("continued"), !first},
                                   {QStringLiteral("continues"), from + count < pieces.size()}});
            from += count;
        } while (from < pieces.size());
    }
    return out;
}

} // namespace GuideHtml
