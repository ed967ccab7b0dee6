#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include "await.h"
#include "core/navigation/navigator.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "features/academie/data/academie.h"
#include "screen_test.h"
#include "test_server.h"

namespace {
const QString kListCache = QStringLiteral("apicache_/blog/posts/list?limit=50&site=event&type=guide");

// The desktop's URL launcher: records what it is asked to open.
class FakeLauncher : public QObject {
    Q_OBJECT
  public:
    static FakeLauncher *install() {
        auto *launcher = new FakeLauncher;
        PluginRegistry::instance().registerPlugin(QStringLiteral("url_launcher"), launcher);
        return launcher;
    }
    Q_INVOKABLE void handle(const QString &, const QVariantMap &args, QObject *reply) {
        opened.append(args.value(QStringLiteral("url")).toString());
        QMetaObject::invokeMethod(reply, "finish", Q_ARG(QVariant, true));
    }
    QStringList opened;
};

// The Text item of a guide whose text starts with `start`, under `root`.
QQuickItem *textStartingWith(QQuickItem *root, const QString &start) {
    if (!root)
        return nullptr;
    if (root->inherits("QQuickText") && root->property("text").toString().startsWith(start))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = textStartingWith(child, start))
            return found;
    return nullptr;
}
} // namespace

// The academy and the guide reader, driven like a user would: the built-in
// topics stand in for guides until some arrive, a guide opens in the
// reader, and nothing a guide holds is read as markup or opened unless the
// URL opener takes it.
class AcademieScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    AcademieScreenTest() : ScreenTest(QStringLiteral("academie")) {}

  private:
    FakeLauncher *launcher = nullptr;

    // Closes the academy's pages. A page leaves once its closing transition
    // ends, and with it its interest in the guides: only then does a new
    // page read them anew.
    void backToMain() {
        for (int i = 0; i < 6 && (ui->item(QStringLiteral("academieScreen")) ||
                                  ui->item(QStringLiteral("guideDetailScreen")));
             ++i) {
            Navigator::instance()->pop();
            QTest::qWait(400);
        }
        QTRY_VERIFY(!ui->item(QStringLiteral("academieScreen")) && !ui->item(QStringLiteral("guideDetailScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        // The list the pages watched goes a turn of the loop after them; a
        // page opened before would show the last test's guides again.
        QTRY_VERIFY(!ProviderContainer::current()->existing(academieGuidesProvider));
    }

    void openAcademy() {
        Navigator::instance()->push(QStringLiteral("AcademieScreen"), {{"title", "Académie"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("academieScreen")));
    }

    void openGuide(const QString &slug, const QString &title) {
        Navigator::instance()->push(QStringLiteral("GuideDetailScreen"), {{"slug", slug}, {"title", title}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideDetailScreen")));
    }

    QString blockText(int index) const {
        QQuickItem *block = ui->item(QStringLiteral("guideBlock_%1").arg(index));
        return block ? block->property("plainText").toString() : QStringLiteral("<no block>");
    }

    // The screen as it stands, wide and narrow, light and dark.
    void grabAllLooks(const QString &name) {
        QTest::mouseMove(view.get(), QPoint(view->width() / 2, view->height() - 4)); // no tooltip left over
        grabThemes(name);
    }

    QString probe(const QString &name) const { return server.apiBase() + QStringLiteral("/") + name; }

  private slots:
    void initTestCase() {
        QVERIFY2(startSignedIn(), qPrintable(failure));
        launcher = FakeLauncher::install();
        // Failed loads are tried again at once rather than over forty seconds.
        retryAtOnce();
    }

    // Every function starts on the main screen, no sheet open and the
    // academy's pages gone, however the one before ended.
    void init() {
        QVERIFY2(backTo(), qPrintable(failure));
        server.reset();
        launcher->opened.clear();
        await(Preferences::instance().remove(kListCache));
        backToMain();
    }

    void topicsStandInForGuides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("times");
        QTest::newRow("no guide published") << 200 << QJsonValue(QJsonObject{{"items", QJsonArray{}}}) << 1;
        QTest::newRow("a bare list") << 200 << QJsonValue(QJsonArray{QJsonObject{{"slug", "a"}, {"title", "A"}}})
                                     << 1;
        QTest::newRow("a reading time as text")
            << 200
            << QJsonValue(QJsonObject{
                   {"items", QJsonArray{QJsonObject{{"slug", "a"}, {"title", "A"}, {"readingMinutes", "4"}}}}})
            << 1;
        QTest::newRow("the back end failing, nothing stored")
            << 500 << QJsonValue(QJsonObject{{"message", "Panne"}}) << 11;
    }

    void topicsStandInForGuides() {
        QFETCH(int, status);
        QFETCH(QJsonValue, answer);
        QFETCH(int, times);
        server.script("GET", "/blog/posts/list", status, answer, times);
        openAcademy();
        QTRY_COMPARE(server.requests(QStringLiteral("/blog/posts/list")).size(), times);
        QTest::qWait(200);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_0")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_9")));
        QVERIFY(!ui->item(QStringLiteral("guideCard_0")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("loadingSpinner")));
        QVERIFY(!ui->showsText(QStringLiteral("Panne")));
    }

    void topicOpensAndClosesInPlace() {
        server.script("GET", "/blog/posts/list", 200, QJsonObject{{"items", QJsonArray{}}});
        openAcademy();
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_0")));
        QVERIFY(!ui->isShown(QStringLiteral("sujetTile_0_body")));
        ui->click(QStringLiteral("sujetTile_0_head"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_0_body")));
        for (const char *text : {"COMMENT FAIRE", "Créez votre premier espace (onglet Espaces → bouton +).",
                                 "Vous venez de créer votre compte : voici les 3 étapes pour démarrer.", "1", "3"})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        ui->click(QStringLiteral("sujetTile_4_head"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_4_body")));
        QVERIFY(ui->isShown(QStringLiteral("sujetTile_0_body")));
        grabAllLooks(QStringLiteral("topics"));
        ui->click(QStringLiteral("sujetTile_0_head"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("sujetTile_0_body")));
        QVERIFY(ui->isShown(QStringLiteral("sujetTile_4_body")));
    }

    // While the list is on its way the topics show; the guides replace them
    // when it arrives. Titles and summaries are plain text: markup in them
    // loads nothing.
    void publishedGuidesReplaceTheTopics() {
        const QJsonArray items{
            QJsonObject{{"slug", "caisse"}, {"title", "La caisse"}, {"excerpt", "Encaisser vite."}},
            QJsonObject{{"slug", "x"},
                        {"title", QStringLiteral("<img src=\"%1\">Titre").arg(probe("probe-card.png"))},
                        {"excerpt", "<b>pas gras</b>"}},
            QJsonObject{{"slug", "sans-resume"}, {"title", "Sans résumé"}}};
        server.script("GET", "/blog/posts/list", 200, QJsonObject{{"items", items}}, 1, 1500);
        openAcademy();
        QTRY_VERIFY(ui->isShown(QStringLiteral("sujetTile_0")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideCard_2")));
        QTRY_VERIFY(!ui->item(QStringLiteral("sujetTile_0")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("<b>pas gras</b>")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("<img src=\"%1\">Titre").arg(probe("probe-card.png"))));

        const QJsonObject request = server.requests(QStringLiteral("/blog/posts/list")).first();
        QCOMPARE(request.value("query").toObject(),
                 (QJsonObject{{"type", "guide"}, {"site", "event"}, {"limit", "50"}}));
        grabAllLooks(QStringLiteral("guides"));
        QVERIFY(server.requests(QStringLiteral("probe-card.png")).isEmpty());
    }

    void aGuideOpensInTheReader() {
        openAcademy();
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideCard_0")));
        ui->click(QStringLiteral("guideCard_0"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideDetailScreen")));
        QTRY_COMPARE(blockText(0), QStringLiteral("Trois étapes pour commencer"));
        QCOMPARE(ui->found(QStringLiteral("guideBlock_0"))->property("kind").toString(),
                 QStringLiteral("h2"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bien démarrer avec Zelka Ridad")));
        const QList<QJsonObject> reads = server.requests(QStringLiteral("/blog/posts/guide/bien-demarrer"));
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().value("query").toObject(), (QJsonObject{{"site", "event"}}));
        grabAllLooks(QStringLiteral("guide-reader"));

        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("academieScreen")));
    }

    // A guide read once is shown from its stored copy when the back end
    // cannot answer.
    void aGuideReadOnceStaysReadable() {
        openGuide(QStringLiteral("caisse-au-quotidien"), QStringLiteral("La caisse au quotidien"));
        QTRY_COMPARE(blockText(0), QStringLiteral("Ouvrir la caisse"));
        backToMain();
        server.script("GET", "/blog/posts/guide/caisse-au-quotidien", 503, QJsonObject{{"message", "Panne"}}, 11);
        openGuide(QStringLiteral("caisse-au-quotidien"), QStringLiteral("La caisse au quotidien"));
        QTRY_COMPARE(blockText(0), QStringLiteral("Ouvrir la caisse"));
        QVERIFY(!ui->isShown(QStringLiteral("guideUnavailable")));
    }

    void unavailableGuide_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("sent");
        QTest::newRow("unknown guide") << "pas-de-guide" << 11;
        // Nothing is sent for an empty slug: it would read the guides' folder.
        QTest::newRow("guide without a slug") << "" << 0;
    }

    void unavailableGuide() {
        QFETCH(QString, slug);
        QFETCH(int, sent);
        openGuide(slug, QStringLiteral("Guide absent"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideUnavailable")));
        QTRY_VERIFY(ui->showsText(
            QStringLiteral("Guide indisponible hors-ligne.\nReconnectez-vous pour le charger.")));
        QVERIFY(!ui->isShown(QStringLiteral("guideBody")));
        QCOMPARE(server.requests(QStringLiteral("/blog/posts/guide/") + slug).size(), sent);
        if (sent)
            grabAllLooks(QStringLiteral("guide-unavailable"));
    }

    // A very long guide comes in parts that the list builds only as they
    // come into view.
    void aVeryLongGuideIsBuiltAsItIsRead() {
        const QString html =
            QStringLiteral("<p>") + QStringLiteral("mot <b>gras</b> ").repeated(20000) + QStringLiteral("</p>");
        server.script("GET", "/blog/posts/guide/long", 200, QJsonObject{{"contentHtml", html}});
        openGuide(QStringLiteral("long"), QStringLiteral("Très long"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideBlock_0")));
        QQuickItem *list = ui->item(QStringLiteral("guideBody"));
        QVERIFY2(list, "no item guideBody");
        QCOMPARE(list->property("count").toInt(), 200);
        QVERIFY(!ui->item(QStringLiteral("guideBlock_199")));
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(ui->isShown(QStringLiteral("guideBlock_199")));
    }

    // Images, scripts and addresses in a guide stay inert: the text shows,
    // nothing is fetched, and a tapped link opens nothing.
    void hostileGuideStaysPlainText() {
        const QString html =
            QStringLiteral("<h2>Sécurité</h2><p>avant<img src=\"%1\">après <a href=\"javascript:alert(1)\">piège</a> "
                           "et <a href=\"https://zelka.ci/aide\">aide</a>.</p><script>alert(1)</script>"
                           "<style>*{display:none}</style><blockquote>Une <b>citation</b> &amp; plus</blockquote>"
                           "<ol><li>Un</li><li>Deux</li></ol><ul><li>Puce <i>penchée</i></li></ul>")
                .arg(probe("probe-body.png"));
        server.script("GET", "/blog/posts/guide/hostile", 200, QJsonObject{{"contentHtml", html}});
        openGuide(QStringLiteral("hostile"), QStringLiteral("<img src=\"%1\">Guide piégé").arg(probe("probe-bar.png")));
        QTRY_COMPARE(blockText(0), QStringLiteral("Sécurité"));
        QTRY_COMPARE(blockText(1), QStringLiteral("avantaprès piège et aide."));
        QTRY_COMPARE(blockText(2), QStringLiteral("Une citation & plus"));
        QTRY_COMPARE(blockText(3), QStringLiteral("Un"));
        QTRY_COMPARE(blockText(5), QStringLiteral("Puce penchée"));
        QVERIFY(!ui->item(QStringLiteral("guideBlock_6")));
        grabAllLooks(QStringLiteral("guide-hostile"));

        for (const char *word : {"piège", "aide"}) {
            QQuickItem *link = textStartingWith(ui->item(QStringLiteral("guideBlock_1")), QString::fromUtf8(word));
            QVERIFY2(link, word);
            QTest::mouseClick(view.get(), Qt::LeftButton, {},
                              link->mapToScene(QPointF(link->width() / 3, link->height() / 2)).toPoint());
        }
        QTest::qWait(300);
        QVERIFY(launcher->opened.isEmpty());
        QVERIFY(server.requests(QStringLiteral("probe-body.png")).isEmpty());
        QVERIFY(server.requests(QStringLiteral("probe-bar.png")).isEmpty());
    }
};

QTEST_MAIN(AcademieScreenTest)
#include "tst_academie_screen.moc"
