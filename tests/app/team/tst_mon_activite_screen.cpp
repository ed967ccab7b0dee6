/*
 * Puts a choice of trades in the back end or scripts its answers, opens the page over the main
 * screen, taps cards and the save button, then compares what the page shows with what the server
 * received and kept. The window, the server and the session token come from ScreenTest and are
 * shared by the test functions. init() returns to the main screen and calls server.reset(), which
 * drops recorded requests and scripted answers but leaves stored data in place. For that reason a
 * test first stores the sectors it needs, then opens the page, and resets once more before it
 * counts saves.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/features/module_flags.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "fake_plugins.h"
#include "screen_test.h"
#include "test_server.h"

// "Mon activité" driven like a user would against the local back end: the
// trades read and ticked, saved in the order chosen, the module flags read
// again after a save, and the refusals and failures.
class MonActiviteScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    MonActiviteScreenTest() : ScreenTest(QStringLiteral("mon-activite")) {}

  private:
    // Goes straight to the back end, past the app, so it must run before open() for the page to
    // read the choice. A failed check in a helper returns from the helper only: the test is marked
    // failed but runs on.
    void setSectors(const QJsonArray &keys) {
        QCOMPARE(server.call("PUT", "/organization/sectors", QJsonObject{{"sectors", keys}}, token).status, 200);
    }
    // What the back end holds, in its stored order, whatever the page shows. An answer without the
    // field gives an empty array.
    QJsonArray storedSectors() {
        return server.call("GET", "/organization/sectors", {}, token).body.toObject().value("sectors").toArray();
    }
    // A page already open is closed first, so that the sectors are read anew. The save button
    // shows before the answer has come, which is why tests then wait on ticked().
    void open() {
        if (ui->isShown(QStringLiteral("monActiviteScreen"))) {
            Navigator::instance()->pop();
            QTRY_VERIFY(!ui->isShown(QStringLiteral("monActiviteScreen")));
        }
        Navigator::instance()->push(QStringLiteral("MonActiviteScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("saveSectorsButton")));
    }
    // Lists the ticked cards in the fixed order of the array below, not in the order of the taps,
    // so the saved order has to be checked on the request. Keys without a card do not appear: a
    // stored restaurant and x give just restaurant.
    QStringList ticked() const {
        QStringList keys;
        for (const char *key : {"maquis", "restaurant", "evenementiel", "traiteur", "general"})
            if (ui->found(QStringLiteral("sector_") + QLatin1String(key))->property("selected").toBool())
                keys.append(QLatin1String(key));
        return keys;
    }
    // The page reads and saves on the same path, so the method tells a save from a read. The order
    // of arrival is kept.
    QList<QJsonObject> writes() {
        QList<QJsonObject> out;
        for (const QJsonObject &r : server.requests(QStringLiteral("/organization/sectors")))
            if (r.value("method").toString() == u"PUT")
                out.append(r);
        return out;
    }
    void grabAll(const QString &name) {
        // A message left by an earlier step would hide part of the page.
        if (QQuickItem *snack = ui->anyItem(QStringLiteral("snackBar")))
            QMetaObject::invokeMethod(snack, "hide");
        grabThemes(name);
    }

  private slots:
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts on the main screen, however the one before
    // ended; each opens the page anew.
    void init() {
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        // Reset comes after the way back, so that requests made while leaving the last page are
        // not counted in the next test.
        server.reset();
    }

    void showsTheStoredChoice() {
        setSectors({"restaurant", "traiteur"});
        open();
        QTRY_COMPARE(ticked(), (QStringList{"restaurant", "traiteur"}));
        for (const char *text : {"Quels sont vos métiers ?", "Généraliste (tout-en-un)",
                                 "Réservations, acompte en ligne, contrôle d'accès QR, devis."})
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        // The general card wears a radio button because it excludes the others, while the trades,
        // which can be combined, wear check boxes.
        QTRY_VERIFY(ui->isShown(QStringLiteral("sector_general_radio")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("sector_maquis_check")));
        QVERIFY(!ui->isShown(QStringLiteral("sector_general_check")));
        grabAll(QStringLiteral("choice"));
    }

    // Ticked in one order or the other, saved in that order; the flags are
    // read again, so a change made elsewhere shows at once.
    void choiceSavedInOrderAndFlagsReloaded_data() {
        // The two rows give crm opposite values: the first leaves it off, so the second passes
        // only if the flags were really read again.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("crm");
        QTest::newRow("maquis then traiteur") << "maquis" << "traiteur" << false;
        QTest::newRow("traiteur then maquis") << "traiteur" << "maquis" << true;
    }
    void choiceSavedInOrderAndFlagsReloaded() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, crm);
        setSectors({"general"});
        std::unique_ptr<ProviderWatch> flags(ProviderContainer::current()->watch(featuresProvider));
        // The flags must be in before crm is changed below; a first read that came late would
        // carry the new value and prove nothing about the reload.
        QTRY_VERIFY(flags->entry()->hasValue());
        open();
        QTRY_COMPARE(ticked(), QStringList{"general"});
        ui->click(QStringLiteral("sector_") + first);
        ui->click(QStringLiteral("sector_") + second);
        // Two and not three: the first trade replaces general, the second joins it.
        QCOMPARE(ticked().size(), 2);
        server.call("PUT", "/organization/features", QJsonObject{{"crm", crm}}, token);
        // Empties the request log but keeps the crm value just stored, so a features request found
        // at the end was made after the change.
        server.reset();

        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->click(QStringLiteral("saveSectorsButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("monActiviteScreen")));
        QCOMPARE(writes().size(), 1);
        // JSON arrays compare in order, so maquis, traiteur does not pass for traiteur, maquis.
        QCOMPARE(writes().first().value("body").toObject(), (QJsonObject{{"sectors", QJsonArray{first, second}}}));
        QCOMPARE(storedSectors(), (QJsonArray{first, second}));
        QTRY_VERIFY(!snacks.isEmpty());
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Activité mise à jour ✓"));
        QTRY_COMPARE(featureOn(flags->entry()->value(), QStringLiteral("crm")), crm);
        QVERIFY(!server.requests(QStringLiteral("/organization/features")).isEmpty());
    }

    void unknownKeysStayUntilGeneral() {
        // The 2 is how many times the answer is given, once for each of the two openings; the save
        // below is scripted twice for the same reason.
        server.script("GET", "/organization/sectors", 200, QJsonObject{{"sectors", QJsonArray{"restaurant", "x"}}}, 2);
        server.script("PUT", "/organization/sectors", 200, QJsonObject{{"sectors", QJsonArray{}}}, 2);
        open();
        QTRY_COMPARE(ticked(), QStringList{"restaurant"});
        ui->click(QStringLiteral("saveSectorsButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("monActiviteScreen")));
        QCOMPARE(writes().size(), 1);
        // The key x has no card, yet it goes back to the server with the rest: saving an untouched
        // page must not erase it.
        QCOMPARE(writes().first().value("body").toObject().value("sectors").toArray(), (QJsonArray{"restaurant", "x"}));

        open();
        QTRY_VERIFY(!ticked().isEmpty()); // read, so the tap is not undone by the answer
        ui->click(QStringLiteral("sector_general"));
        QCOMPARE(ticked(), QStringList{"general"});
        ui->click(QStringLiteral("saveSectorsButton"));
        // The log was not reset since the first save, hence two.
        QTRY_COMPARE(writes().size(), 2);
        QCOMPARE(writes().last().value("body").toObject().value("sectors").toArray(), QJsonArray{"general"});
    }

    void emptyChoiceIsRefusedOnTheDevice() {
        setSectors({"traiteur"});
        open();
        QTRY_COMPARE(ticked(), QStringList{"traiteur"});
        ui->click(QStringLiteral("sector_traiteur"));
        QCOMPARE(ticked(), QStringList());
        server.reset();
        ui->click(QStringLiteral("saveSectorsButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Choisissez au moins un secteur.")));
        QVERIFY(ui->isShown(QStringLiteral("monActiviteScreen")));
        // Leaves time for a request to reach the server; checked at once, the count would be zero
        // even if one were on its way.
        QTest::qWait(200);
        QCOMPARE(writes().size(), 0);
    }

    void failedReadAndFailedSave() {
        server.script("GET", "/organization/sectors", 500, QJsonObject{{"message", "Panne"}}, 1);
        open();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Impossible de charger vos secteurs.")));
        QCOMPARE(ticked(), QStringList());
        grabAll(QStringLiteral("read-failed"));

        // The cards stay usable; a failed save keeps the choice and the page.
        ui->click(QStringLiteral("sector_maquis"));
        // Fails one save only, so the second tap below reaches the real route and stores the
        // choice.
        server.script("PUT", "/organization/sectors", 500, QJsonObject{{"message", "Panne"}}, 1);
        ui->click(QStringLiteral("saveSectorsButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Échec de l'enregistrement. Réessayez.")));
        QTRY_VERIFY(!ui->showsText(QStringLiteral("Impossible de charger vos secteurs.")));
        QCOMPARE(ticked(), QStringList{"maquis"});
        QVERIFY(ui->isShown(QStringLiteral("monActiviteScreen")));

        ui->click(QStringLiteral("saveSectorsButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("monActiviteScreen")));
        QCOMPARE(storedSectors(), QJsonArray{"maquis"});
    }
};

QTEST_MAIN(MonActiviteScreenTest)
#include "tst_mon_activite_screen.moc"
