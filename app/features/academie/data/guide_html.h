#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "app_export.h"

// The guides' HTML, read as a small subset and turned into plain styled
// text: headings, paragraphs, quotations and lists, with bold, italic and
// link runs. Nothing else of HTML has any effect: no image, style sheet or
// script, and no markup ever reaches a rich-text engine. Everything is
// scanned with plain loops so that any input, however long or broken,
// is read in a time that grows with its length.
namespace GuideHtml {

struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    bool link = false;
    // A link's address, decoded; it is opened only through UrlOpener.
    QString href;
    bool operator==(const Run &) const = default;
};

// "h2", "h3", "h4", "p", "blockquote", "li" (a list row), or "plain" (the
// whole text, for a body without any block).
struct Block {
    QString kind;
    // A list row's marker: "1.", "2.", … or "•".
    QString marker;
    QList<Run> runs;
    bool operator==(const Block &) const = default;
};

// Every "<…>" removed; a line-break tag leaves nothing behind.
APP_EXPORT QString stripTags(const QString &text);
// &nbsp; &amp; &lt; &gt; &quot; &#39; then decimal references, in that order.
APP_EXPORT QString decode(const QString &text);
// One run of inline HTML: the text around bold, italic and link elements,
// and their own text (inner tags removed).
APP_EXPORT QList<Run> inlineRuns(const QString &text);
APP_EXPORT QList<Block> render(const QString &html);

// For QML: each block as {kind, marker, text, pieces, continued,
// continues}, a piece being a word with the blanks after it, made of styled
// fragments that stay on one line ({frags: [{text, bold, italic, link,
// href}], lineBreak, blankLine}). A block of more than kPiecesPerPart pieces
// comes as several parts: the first has the marker and the whole text, the
// others are "continued", all but the last "continue".
inline constexpr qsizetype kPiecesPerPart = 200;
APP_EXPORT QVariantList layout(const QList<Block> &blocks);

} // namespace GuideHtml
