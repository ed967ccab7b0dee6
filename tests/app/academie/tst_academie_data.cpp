/*
 * Checks how JSON answers become guides and guide bodies, how a slug becomes a request address,
 * and what the built-in topics hold, all without a server or a window. Most tests are
 * table-driven: a _data function fills the rows, and the function of the same name runs once for
 * each, fetching its columns by name and type. Answers are written as JSON text and parsed by a
 * helper before they reach the Academie functions. The slug tests chain Academie::guidePath into
 * ApiClient::urlFor, so they cover the two working together.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "features/academie/data/academie.h"

namespace {
// QJsonDocument takes only an array or an object at its root, so the text is wrapped in brackets
// and the first element taken back out. That lets a row hold a bare value such as "guides". Text
// that does not parse gives an undefined value, not a failure, so a typo in a row can pass for an
// odd answer.
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// Flattens each guide to slug|title|excerpt, so one list comparison checks fields, count and
// order. An empty field still leaves its bar: a guide with only the slug "a" reads "a||". Category
// and reading time are left out, so no row checks their values.
QStringList describe(const QList<GuideSummary> &guides) {
    QStringList out;
    for (const GuideSummary &g : guides)
        out.append(g.slug + QLatin1Char('|') + g.title + QLatin1Char('|') + g.excerpt);
    return out;
}
} // namespace

// How the academy reads the back end's answers, and where a slug may lead.
class AcademieDataTest : public QObject {
    Q_OBJECT
  private slots:
    void guideList_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fails");
        QTest::newRow("guides in the answer's order")
            << R"({"items":[{"slug":"b","title":"Beta","excerpt":"x","category":"c","readingMinutes":4},
                            {"slug":"a","title":"Alpha","excerpt":"y"}]})"
            << QStringList{"b|Beta|x", "a|Alpha|y"} << false;
        QTest::newRow("no guide") << R"({"items":[]})" << QStringList{} << false;
        QTest::newRow("object without items") << R"({"total":0})" << QStringList{} << false;
        // The element is well formed, yet nothing is read from it: guides count only under "items"
        // of an object.
        QTest::newRow("bare list") << R"([{"slug":"a","title":"A"}])" << QStringList{} << false;
        QTest::newRow("not an object at all") << R"("guides")" << QStringList{} << false;
        QTest::newRow("missing fields are empty, numbers become text")
            << R"({"items":[{"title":3},{"slug":"s","excerpt":null}]})" << QStringList{"|3|", "s||"} << false;
        QTest::newRow("items that are not objects are skipped")
            << R"({"items":[1,"x",null,{"slug":"a"}]})" << QStringList{"a||"} << false;
        QTest::newRow("reading time absent or null is fine")
            << R"({"items":[{"slug":"a","readingMinutes":null}]})" << QStringList{"a||"} << false;
        // One wrong reading time fails the whole list, unlike an element that is not an object,
        // which is dropped alone.
        QTest::newRow("reading time as text fails the list")
            << R"({"items":[{"slug":"a","readingMinutes":"4"}]})" << QStringList{} << true;
        QTest::newRow("items that are not a list fail") << R"({"items":{"slug":"a"}})" << QStringList{} << true;
    }

    void guideList() {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QFETCH(bool, fails);
        const QJsonValue value = json(answer.toUtf8().constData());
        if (fails) {
            // Only a FormatError, or a type derived from it, passes. The expected column is not
            // looked at for these rows.
            QVERIFY_THROWS_EXCEPTION(FormatError, Academie::guidesFrom(value));
            return;
        }
        QCOMPARE(describe(Academie::guidesFrom(value)), expected);
    }

    void guideHtml_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the body") << R"({"slug":"a","contentHtml":"<p>x</p>"})" << "<p>x</p>";
        QTest::newRow("no body") << R"({"slug":"a"})" << "";
        QTest::newRow("not an object") << R"(["<p>x</p>"])" << "";
    }

    void guideHtml() {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QCOMPARE(Academie::guideHtmlFrom(json(answer.toUtf8().constData())), expected);
    }

    // A slug is one encoded segment under the guides, whatever it holds.
    void slugStaysOneSegment_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "bien-demarrer" << "/blog/posts/guide/bien-demarrer";
        // Dots are encoded as well as slashes, so no ".." is left in the path to climb out of the
        // guides' folder.
        QTest::newRow("parent folder") << "../../auth/logout" << "/blog/posts/guide/%2E%2E%2F%2E%2E%2Fauth%2Flogout";
        QTest::newRow("query and fragment") << "a?site=x#y" << "/blog/posts/guide/a%3Fsite%3Dx%23y";
    }

    void slugStaysOneSegment() {
        QFETCH(QString, slug);
        QFETCH(QString, path);
        QCOMPARE(Academie::guidePath(slug), path);
        const QUrl url = ApiClient::urlFor(path, {{QStringLiteral("site"), QStringLiteral("event")}});
        QVERIFY(url.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/api/v1/blog/posts/guide/")));
        // Six slashes are those of /api/v1/blog/posts/guide/ and no more. The path is read fully
        // encoded because decoding would turn each %2F back into a slash: "../../auth/logout"
        // would then count nine.
        QCOMPARE(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 6);
        // The slug "a?site=x#y" must neither add to the query nor cut it off with a fragment.
        QCOMPARE(url.query(), QStringLiteral("site=event"));
    }

    // A slug that is empty or only dots sends nothing: the client refuses
    // it rather than read the folder of the guides or the one above.
    void emptyOrDotSlugIsRefused_data() {
        QTest::addColumn<QString>("slug");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << " ";
        QTest::newRow("parent") << "..";
        QTest::newRow("this folder") << ".";
    }

    void emptyOrDotSlugIsRefused() {
        QFETCH(QString, slug);
        QVERIFY_THROWS_EXCEPTION(ApiException, ApiClient::urlFor(Academie::guidePath(slug), {}));
    }

    void tenTopicsNumberedFromOne() {
        const QVariantList sujets = AcademieUi::sujets();
        QCOMPARE(sujets.size(), 10);
        QCOMPARE(sujets.first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Premiers pas"));
        for (const QVariant &sujet : sujets) {
            const QVariantList steps = sujet.toMap().value(QStringLiteral("steps")).toList();
            QVERIFY(!steps.isEmpty());
            // Numbering restarts at 1 in each topic: index 0 carries number 1.
            for (int i = 0; i < steps.size(); ++i)
                QCOMPARE(steps.at(i).toMap().value(QStringLiteral("number")).toInt(), i + 1);
        }
        // The example goes into a styled label: the app's own "&" must not
        // be read as markup.
        const QVariantMap reservations = sujets.at(2).toMap();
        QVERIFY(reservations.value(QStringLiteral("exampleEscaped")).toString().contains(QStringLiteral("&amp;")));
    }
};

QTEST_GUILESS_MAIN(AcademieDataTest)
#include "tst_academie_data.moc"
