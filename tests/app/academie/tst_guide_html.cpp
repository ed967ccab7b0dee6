/*
 * Feeds HTML strings to render() and compares the blocks it returns, flattened to one short text
 * line each, with the expected lines; a second group passes those blocks on to layout() and checks
 * the pieces and parts that come out. QtTest calls each _data function first and then runs the
 * slot of the same name once per row, so a new case is usually one more row. The describe helpers
 * sit between the structures and the comparisons, which keeps the expected values readable and
 * makes a failure print as text. No slot keeps state for another.
 */
#include <QTest>

#include "features/academie/data/guide_html.h"

using namespace GuideHtml;

namespace {
// A block as one line: "kind marker: runs", runs written **bold**, _italic_
// and [link](address); empty runs leave nothing.
QString describe(const Block &block) {
    // The order of the tests decides what shows when a run has several styles: a bold link is
    // written **text** and its address does not appear. To check an address, the link in the row
    // must be neither bold nor italic.
    QString runs;
    for (const Run &run : block.runs) {
        // An empty run is skipped only when it is no link. A plain link without text still comes
        // out as [](address), so a row can see it.
        if (run.text.isEmpty() && !run.link)
            continue;
        if (run.bold)
            runs += QStringLiteral("**%1**").arg(run.text);
        else if (run.italic)
            runs += QStringLiteral("_%1_").arg(run.text);
        else if (run.link)
            runs += QStringLiteral("[%1](%2)").arg(run.text, run.href);
        else
            runs += run.text;
    }
    // With a marker the head reads "li 1.", without one just "p". The colon and blank follow in
    // both cases, which is why a block without text is expected as "plain: " with a blank at the
    // end.
    const QString head = block.marker.isEmpty() ? block.kind : block.kind + QLatin1Char(' ') + block.marker;
    return head + QStringLiteral(": ") + runs;
}

// One string per block, in order, so comparing the lists also checks how many blocks there are.
QStringList describe(const QList<Block> &blocks) {
    QStringList out;
    for (const Block &block : blocks)
        out.append(describe(block));
    return out;
}

// The pieces of laid-out text, "|" between pieces, "⏎" for a line break
// ("⏎⏎" when it also leaves a blank line).
QString describePieces(const QVariantList &pieces) {
    QStringList out;
    for (const QVariant &value : pieces) {
        // A piece is a map of one of two sorts: a line break, flagged by "lineBreak", or a word
        // whose text is spread over "frags".
        const QVariantMap piece = value.toMap();
        if (piece.value(QStringLiteral("lineBreak")).toBool()) {
            out.append(piece.value(QStringLiteral("blankLine")).toBool() ? QStringLiteral("⏎⏎")
                                                                         : QStringLiteral("⏎"));
            continue;
        }
        QString text;
        // A word has several fragments when its style changes midway. Their texts are joined
        // without a separator, so a wrongly split word shows up as an extra "|". Only bold is
        // marked here; other styles leave no trace in the expected text.
        for (const QVariant &frag : piece.value(QStringLiteral("frags")).toList()) {
            const QVariantMap f = frag.toMap();
            const QString t = f.value(QStringLiteral("text")).toString();
            text += f.value(QStringLiteral("bold")).toBool() ? QStringLiteral("**%1**").arg(t) : t;
        }
        out.append(text);
    }
    // No pieces at all join to an empty string, which is what the empty body row expects.
    return out.join(QLatin1Char('|'));
}
} // namespace

// The guides' HTML subset: what each construct becomes, and what hostile or
// broken HTML turns into (never markup, never an image, never a failure).
class GuideHtmlTest : public QObject {
    Q_OBJECT
  private slots:
    // Values are streamed in the order of the columns, and QFETCH finds them by column name and
    // type, so a renamed column must be renamed in blocks() too. Plain string literals are taken
    // as UTF-8, which the accents rely on.
    void blocks_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");

        // What the subset knows.
        QTest::newRow("heading, loose text dropped, entity in a paragraph")
            << "<h2>Titre</h2>texte perdu<p>Thé &amp; café</p>" << QStringList{"h2: Titre", "p: Thé & café"};
        QTest::newRow("h3, h4 and a quotation")
            << "<h3>Un</h3><h4>Deux</h4><blockquote>Citation <em>douce</em></blockquote>"
            << QStringList{"h3: Un", "h4: Deux", "blockquote: Citation _douce_"};
        QTest::newRow("opened in capitals, closed in small letters") << "<P>Bonjour</p>" << QStringList{"p: Bonjour"};
        // Known blocks decode references, the plain fallback does not: "&amp;" becomes "&" in the
        // first row and stays "&amp;" here.
        QTest::newRow("a block tag with attributes is no block: plain text, references as written")
            << "<p class=\"intro\">Tom &amp; Jerry</p>" << QStringList{"plain: Tom &amp; Jerry"};
        QTest::newRow("no block at all") << "Tom &amp; Jerry" << QStringList{"plain: Tom &amp; Jerry"};
        QTest::newRow("ordered list counts from 1")
            << "<ol>\n<li>Un</li>\n<li>Deux</li>\n</ol>" << QStringList{"li 1.: Un", "li 2.: Deux"};
        QTest::newRow("each list counts anew")
            << "<ol><li>a</li></ol><ol><li>b</li></ol>" << QStringList{"li 1.: a", "li 1.: b"};
        QTest::newRow("bullet row starting in bold")
            << "<ul><li><b>Gras</b> puis le reste</li></ul>" << QStringList{"li •: **Gras** puis le reste"};
        // The address is decoded like the text: "a=1&amp;b=2" in the attribute must reach the
        // opener as "a=1&b=2", or the second parameter would get a wrong name.
        QTest::newRow("link text, address kept for the opener")
            << "<p>Voir <a href=\"https://zelka.ci/aide?a=1&amp;b=2\">ici</a>.</p>"
            << QStringList{"p: Voir [ici](https://zelka.ci/aide?a=1&b=2)."};
        // 233 and hexadecimal E9 are the same number, é, but only the decimal form is read.
        QTest::newRow("decimal reference decoded, hexadecimal as written")
            << "<p>caf&#233; caf&#xE9;</p>" << QStringList{"p: café caf&#xE9;"};
        QTest::newRow("a line break tag joins the words") << "<p>un<br>deux<br/>trois</p>"
                                                          << QStringList{"p: undeuxtrois"};
        QTest::newRow("blanks and line breaks stay as written")
            << "<p>  deux  blancs\nligne</p>" << QStringList{"p:   deux  blancs\nligne"};

        // Hostile HTML.
        QTest::newRow("script between blocks is dropped")
            << "<script>alert(1)</script><p>texte</p><script src=\"https://x/y.js\"></script>"
            << QStringList{"p: texte"};
        // Inside a block only the tags go and what stood between them stays as characters, while
        // between blocks the text goes as well. That is why "alert(1)" shows here and not in the
        // row where the script stands alone.
        QTest::newRow("script inside a paragraph shows as inert text")
            << "<p>a<script>alert(1)</script>b</p>" << QStringList{"p: aalert(1)b"};
        QTest::newRow("style sheet dropped") << "<style>p{color:red}</style><p>x</p>" << QStringList{"p: x"};
        QTest::newRow("image and its handlers vanish")
            << "<p>a<img src=\"https://evil.example/x.png\" onerror=\"alert(1)\">b</p>" << QStringList{"p: ab"};
        QTest::newRow("image is no inline tag") << "<p><img src=x>texte</img></p>" << QStringList{"p: texte"};
        QTest::newRow("handlers on an inline tag are dropped")
            << "<p><b onclick=\"steal()\" style=\"x\">gras</b></p>" << QStringList{"p: **gras**"};
        QTest::newRow("javascript link kept as text with its address (the opener refuses it)")
            << "<p><a href=\"javascript:alert(1)\">clic</a></p>" << QStringList{"p: [clic](javascript:alert(1))"};
        // Reference 106 is the letter j. Left undecoded, the address would not look like a
        // javascript one to whoever checks it later.
        QTest::newRow("encoded javascript address is decoded, so the opener sees it")
            << "<p><a href='&#106;avascript:alert(1)'>clic</a></p>"
            << QStringList{"p: [clic](javascript:alert(1))"};
        // The second half is escaped twice and still ends as "<img src=x>": "&amp;lt;" gives
        // "&lt;", which gives "<". Brackets that come from decoding are not read as tags, so "pas
        // gras" gets no bold.
        QTest::newRow("escaped tag shows as text, never as a tag")
            << "<p>&lt;b&gt;pas gras&lt;/b&gt; &amp;lt;img src=x&amp;gt;</p>"
            << QStringList{"p: <b>pas gras</b> <img src=x>"};
        QTest::newRow("reference names match in small letters only")
            << "<p>&AMP; &Eacute; &eacute;</p>" << QStringList{"p: &AMP; &Eacute; &eacute;"};
        // 1114112 is one past the last Unicode code point and 55296 is the first surrogate. The
        // long number does not fit in 64 bits, so it must be refused rather than wrapped into some
        // valid character. Leading zeros do no harm: 0000065 is 65, the letter A.
        QTest::newRow("references beyond Unicode, zero or a surrogate stay as written")
            << "<p>&#99999999999999999999999; &#1114112; &#0; &#55296; &#0000065;</p>"
            << QStringList{"p: &#99999999999999999999999; &#1114112; &#0; &#55296; A"};
        // Depth is not counted. The first closing tag ends the bold after "un deux", the inner
        // opening tag vanishes, and the last closing tag has nothing left to close.
        QTest::newRow("nested same inline tags: the first closing tag ends it")
            << "<p><b>un <b>deux</b> trois</b></p>" << QStringList{"p: **un deux** trois"};
        QTest::newRow("nested list runs on inside its item")
            << "<ul><li>a<ul><li>b</li></ul></li></ul>" << QStringList{"li •: ab"};
        QTest::newRow("names only close to an inline tag are not one")
            << "<p><bold>x</bold><abbr title=\"t\">HTML</abbr><br>y</p>" << QStringList{"p: xHTMLy"};
        // The long s, U+017F, folds to "s" under Unicode case rules, so a comparison that ignores
        // case over all of Unicode would take this for a strong tag and make x bold.
        QTest::newRow("letters outside ASCII do not fold to a tag name")
            << QString::fromUtf8("<p><ſtrong>x</ſtrong></p>") << QStringList{"p: x"};
        // A block exists only once its closing tag is found. Without it the whole body becomes one
        // plain block, where the bold is lost along with the tags.
        QTest::newRow("unclosed block: plain text without tags") << "<p>ouvert <b>gras"
                                                                << QStringList{"plain: ouvert gras"};
        QTest::newRow("unclosed inline tag inside a block") << "<p>a <b>b</p>" << QStringList{"p: a b"};
        QTest::newRow("unfinished tag at the end") << "<p>a</p><img src=x" << QStringList{"p: a"};
        QTest::newRow("angle brackets that make no tag are text") << "a <> b < c"
                                                                  << QStringList{"plain: a <> b < c"};
        // Everything from "<" to ">" is cut out, leaving "a " and " c", hence the two blanks in
        // the expected text.
        QTest::newRow("anything between < and > is a tag, even across words")
            << "a < b > c" << QStringList{"plain: a  c"};
        // Even an empty body gives one block, never an empty list; pieces() relies on this when it
        // takes the first element of the layout.
        QTest::newRow("empty body") << "" << QStringList{"plain: "};
    }

    void blocks() {
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(render(html)), expected);
    }

    // Inputs that make a reader going back over the text for each tag take
    // minutes; this one reads them in one pass.
    void longInputs_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");
        // 200000 opening paragraph tags make 600000 characters. Searching to the end for a closing
        // tag from each of them would take some 60 billion steps, so a return to that method shows
        // as a test that hangs.
        const int n = 200000;
        QTest::newRow("unclosed block tags") << QStringLiteral("<p>").repeated(n) << QStringList{"plain: "};
        // No ">" follows any of the inner tags before the paragraph closes, so none of them is a
        // tag and all the characters stay as text.
        QTest::newRow("unclosed inline tags with attributes and no end")
            << QStringLiteral("<p>") + QStringLiteral("<b x").repeated(n) + QStringLiteral("</p>")
            << QStringList{QStringLiteral("p: ") + QStringLiteral("<b x").repeated(n)};
        // Only one closing tag exists for 200000 openings. The result is a single item holding x,
        // with the surplus openings stripped from it.
        QTest::newRow("tags that never close, then one that does")
            << QStringLiteral("<ul><li>").repeated(n) + QStringLiteral("x</li></ul>")
            << QStringList{QStringLiteral("li •: x")};
        QTest::newRow("many references")
            << QStringLiteral("<p>") + QStringLiteral("&amp;&#233;").repeated(n) + QStringLiteral("</p>")
            << QStringList{QStringLiteral("p: ") + QStringLiteral("&é").repeated(n)};
    }

    void longInputs() {
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(render(html)), expected);
    }

    void manyInlineRuns() {
        const int n = 100000;
        const QList<Block> blocks = render(QStringLiteral("<p>") + QStringLiteral("a <b>b</b> ").repeated(n) +
                                           QStringLiteral("</p>"));
        // A failed QCOMPARE leaves the function, so first() below is not reached on an empty list.
        QCOMPARE(blocks.size(), 1);
        // The blank ending one repeat merges with the "a " of the next, so each repeat gives one
        // plain and one bold run, and the last blank adds one more: 2 * 100000 + 1 = 200001. Run 1
        // is the first bold one.
        QCOMPARE(blocks.first().runs.size(), 2 * n + 1);
        QVERIFY(blocks.first().runs.at(1).bold);
    }

    // A long block is laid out in parts the reader builds only when in view;
    // the marker and the gaps belong to the block as a whole.
    void longBlockComesInParts() {
        // Ten pieces more than two full parts hold, so the item needs a third part. With the
        // closing paragraph that makes the four parts expected below.
        const int words = 2 * int(kPiecesPerPart) + 10;
        const QVariantList parts =
            layout(render(QStringLiteral("<ol><li>") + QStringLiteral("mot ").repeated(words) +
                          QStringLiteral("</li></ol><p>fin</p>")));
        QCOMPARE(parts.size(), 4);
        int pieces = 0;
        for (int i = 0; i < 3; ++i) {
            const QVariantMap part = parts.at(i).toMap();
            QCOMPARE(part.value(QStringLiteral("kind")).toString(), QStringLiteral("li"));
            QCOMPARE(part.value(QStringLiteral("marker")).toString(), i == 0 ? QStringLiteral("1.") : QString());
            // "continued" tells that a part of the same block comes before, "continues" that
            // another follows. Over the three parts they read false/true, true/true and
            // true/false.
            QCOMPARE(part.value(QStringLiteral("continued")).toBool(), i > 0);
            QCOMPARE(part.value(QStringLiteral("continues")).toBool(), i < 2);
            pieces += part.value(QStringLiteral("pieces")).toList().size();
        }
        // The sum over the parts equals the word count, so no word is lost or doubled where the
        // block is cut.
        QCOMPARE(pieces, words);
        // The first part carries the text of the whole block, not just its own share: "mot " is 4
        // characters, blank included, times all the words.
        QCOMPARE(parts.at(0).toMap().value(QStringLiteral("text")).toString().size(), 4 * words);
        const QVariantMap last = parts.at(3).toMap();
        QVERIFY(!last.value(QStringLiteral("continued")).toBool() && !last.value(QStringLiteral("continues")).toBool());
    }

    // Words with their blanks are the pieces a line may break between; a
    // style change inside a word does not split it.
    void pieces_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // Blanks belong to the word before them, so both blanks after "un" stay in its piece.
        QTest::newRow("words keep their blanks") << "<p>un  deux trois</p>" << "un  |deux |trois";
        QTest::newRow("a word half bold stays whole") << "<p>un <b>deux</b>trois</p>" << "un |**deux**trois";
        // A break with nothing before it on its line leaves a blank line. The first one does, the
        // one after "a" merely ends its line, and the next again follows nothing. "\r\n" counts as
        // one break.
        QTest::newRow("line breaks, a blank line, a leading break")
            << "<p>\na\n\nb\r\nc</p>" << "⏎⏎|a|⏎|⏎⏎|b|⏎|c";
        QTest::newRow("empty body has no piece") << "" << "";
    }

    void pieces() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        const QVariantMap block = layout(render(html)).first().toMap();
        QCOMPARE(describePieces(block.value(QStringLiteral("pieces")).toList()), expected);
    }
};

// Only a QCoreApplication is started, as nothing here draws. The class is declared in a source
// file, so the generated moc code has to be included after it.
QTEST_GUILESS_MAIN(GuideHtmlTest)
#include "tst_guide_html.moc"
