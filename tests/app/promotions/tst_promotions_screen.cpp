/*
 * Drives the promotions screen in a real window while a test server returns scripted answers, then
 * checks what is shown and what was requested. Each test scripts its answers first and only then
 * calls reopen(), since opening the page is what fetches the list. Between tests init() goes back
 * to the main screen and resets the server. Visible results are polled because loading and
 * animations take time, and fixed waits come before pictures and before clicks on a computed
 * position.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "fake_plugins.h"
#include "screen_test.h"
#include "test_server.h"

// The promotions page driven like a user would: what an owner without
// listings sees, the rows of each status, and the creation sheet's preview.
class PromotionsScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    PromotionsScreenTest() : ScreenTest(QStringLiteral("promotions")) {}

  private:
    // Leaves the page if it is showing and pushes it again, so that a new page fetches the answers
    // just scripted. The wait after pop() keeps the old page from being taken for the new one in
    // the last check.
    void reopen() {
        if (ui->isShown(QStringLiteral("promotionsScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("promotionsScreen")));
        }
        Navigator::instance()->push(QStringLiteral("PromotionsScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("promotionsScreen")));
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts on the main screen, no sheet or menu open,
    // however the one before ended; each opens the page anew.
    void init() {
        // Leaving the page comes before the reset, so the old page is gone when the server starts
        // afresh. refusedDeletionKeepsTheRow counts its requests from there.
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        server.reset();
    }

    // The empty "targets" list decides here, not the number of promotions: there is one item, yet
    // the page says there is nothing to promote.
    void noListingMeansNothingToCreate() {
        // The marketplace team's own offer still shows no creation button.
        const QJsonObject teamOffer{
            {"id", "p0"}, {"live", true}, {"active", true}, {"editable", false}, {"preview", "Offre Zelka"}};
        server.script("GET", "/host/promotions", 200,
                      QJsonObject{{"items", QJsonArray{teamOffer}}, {"targets", QJsonArray{}}}, 3);
        reopen();
        // Waiting for this text first proves the answer has arrived; otherwise the missing button
        // could just mean a page still loading.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun espace à promouvoir.")));
        QVERIFY(!ui->isShown(QStringLiteral("newPromotionButton")));
    }

    void rowsAndTheCreationPreview() {
        // The two items are opposites: p1 runs and may be edited, p2 is suspended and may not.
        // Together they bring out both status labels, the team's mention and the menu's presence
        // and absence.
        const QJsonArray items{QJsonObject{{"id", "p1"},
                                           {"live", true},
                                           {"active", true},
                                           {"editable", true},
                                           {"targetLabel", "Villa Lagune"},
                                           {"preview", "−15 % · Offre week-end"},
                                           {"countdown", "Plus que 3 jours"},
                                           {"endsAt", "2026-03-20T22:59:00.000Z"},
                                           {"views", 42}},
                               QJsonObject{{"id", "p2"},
                                           {"live", false},
                                           {"active", false},
                                           {"editable", false},
                                           {"targetLabel", "Villa Lagune"},
                                           {"preview", "Offre spéciale"}}};
        const QJsonObject answer{{"items", items},
                                 {"targets", QJsonArray{QJsonObject{{"type", "espace"},
                                                                    {"id", "e1"},
                                                                    {"label", "Villa Lagune"},
                                                                    {"zone", "Marcory"},
                                                                    {"online", true}}}},
                                 {"titles", QJsonArray{"Offre spéciale", "Offre week-end"}}};
        server.script("GET", "/host/promotions", 200, answer, 3);
        reopen();
        // Rows are numbered from zero, so this is p2, and its presence means both rows are there.
        QTRY_VERIFY(ui->isShown(QStringLiteral("promotion_1")));
        // The last text joins two fields of p1, the countdown and the end date. The literals are
        // UTF-8 bytes, hence fromUtf8 before the search and the plain pointer as failure message.
        for (const char *text : {"En cours", "Suspendue", "Créée par l’équipe Zelka", "42",
                                 "Plus que 3 jours · fin le 20 mars 2026"})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        QTRY_VERIFY(ui->isShown(QStringLiteral("promotion_0_menu")));
        // Checked once the first row's menu button is there, so the absence is due to "editable"
        // being false and not to a page half built.
        QVERIFY(!ui->isShown(QStringLiteral("promotion_1_menu")));
        // Pictures of a wide and a narrow window; the pause lets the layout settle after each
        // resize.
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            QTest::qWait(300);
            ui->grab(QStringLiteral("promotions-%1").arg(width));
        }
        view->resize(1280, 800);
        QTest::qWait(300);

        ui->click(QStringLiteral("newPromotionButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("promotionPreview")));
        QTest::qWait(300);
        // No discount or condition is filled in yet, so the preview is the preselected title
        // alone: "Offre week-end", although it comes second in the list.
        QTRY_COMPARE(ui->anyFound(QStringLiteral("promotionPreview"))->property("text").toString(),
                     QStringLiteral("🏷️ Offre week-end"));
        // The properties are set directly instead of typing. Bindings on them are evaluated at
        // once, which is why the comparison that follows does not poll.
        ui->anyFound(QStringLiteral("promotionDiscount"))->setProperty("text", QStringLiteral("15"));
        ui->anyFound(QStringLiteral("promotionConditions"))
            ->setProperty("text", QStringLiteral("en semaine"));
        QCOMPARE(ui->anyFound(QStringLiteral("promotionPreview"))->property("text").toString(),
                 QStringLiteral("🏷️ −15 % · Offre week-end (en semaine)"));
        ui->grab(QStringLiteral("promotions-sheet-1280"));
        view->resize(400, 800);
        QTest::qWait(300);
        ui->grab(QStringLiteral("promotions-sheet-400"));
        view->resize(1280, 800);
        QTest::qWait(300);
        // At 1280 wide this is the point (1272, 40), near the top right corner and outside the
        // sheet, so the tap has to close it.
        ui->tapAt(QPoint(view->width() - 8, 40));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("promotionPreview")));
    }

    void refusedDeletionKeepsTheRow() {
        const QJsonObject live{{"id", "p1"},
                               {"live", true},
                               {"active", true},
                               {"editable", true},
                               {"targetLabel", "Villa Lagune"},
                               {"preview", "Offre week-end"},
                               {"endsAt", "2026-03-20T22:59:00.000Z"}};
        const QJsonObject answer{
            {"items", QJsonArray{live}},
            {"targets", QJsonArray{QJsonObject{{"type", "espace"}, {"id", "e1"}, {"label", "Villa Lagune"}}}},
            {"titles", QJsonArray{"Offre week-end"}}};
        server.script("GET", "/host/promotions", 200, answer, 3);
        // Scripted before the page opens, so the refusal is ready by the time the deletion is
        // confirmed.
        server.script(
            "DELETE", "/host/promotions/p1", 404,
            QJsonObject{{"error", QJsonObject{{"code", "NOT_FOUND"}, {"message", "Promotion introuvable"}}}});
        reopen();
        QTRY_VERIFY(ui->isShown(QStringLiteral("promotion_0_menu")));
        ui->click(QStringLiteral("promotion_0_menu"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("promotion_0_Supprimer")));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("promotion_0_Suspendre")));
        QTest::qWait(300);
        // Looked up again after the pause: the position is computed from the item as it stands
        // now, and a menu still moving would make the click miss.
        QQuickItem *entry = ui->anyItem(QStringLiteral("promotion_0_Supprimer"));
        QVERIFY2(entry, "no item promotion_0_Supprimer");
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)).toPoint());
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        // The question names the promotion by its preview text, so the user sees which one is
        // about to go.
        QTRY_VERIFY(ui->anyText(QStringLiteral("« Offre week-end » ne s’affichera plus sur Zelka.")));
        QTest::qWait(300);
        QQuickItem *confirm = ui->anyItem(QStringLiteral("confirmButton"));
        QVERIFY2(confirm, "no item confirmButton");
        QTest::mouseClick(
            view.get(), Qt::LeftButton, {},
            confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
        // Exactly one deletion must have left; a click handled twice would show here as 2.
        QTRY_COMPARE(server.requests(QStringLiteral("/host/promotions/p1")).size(), 1);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Promotion introuvable")));
        QCOMPARE(ui->anyFound(QStringLiteral("snackBar"))->property("tone").toString(),
                 QStringLiteral("error"));
        QVERIFY(ui->isShown(QStringLiteral("promotion_0")));
        // One request for the list means the refusal caused no reload: the row is still there
        // because it was never taken out, not because it was fetched again.
        QCOMPARE(server.requests(QStringLiteral("/host/promotions")).size(), 1);
    }
};

QTEST_MAIN(PromotionsScreenTest)
#include "tst_promotions_screen.moc"
