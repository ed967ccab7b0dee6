#include <QFile>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/navigation/navigator.h"
#include "core/platform/dialog_program.h"
#include "core/services/documents/documents.h"
#include "core/theme/app_colors.h"
#include "features/pos/data/pos_storage.h"
#include "screen_test.h"
#include "x11_session.h"

// A pass over the main screens in a real window on an X server, keys typed
// through the server as a user types them: every destination shows, and
// after a sheet or a dialog closed, Escape and Alt+Left still reach the
// page (the window's focus must come back to it, not to no item at all).
class X11ScreensTest : public ScreenTest {
    Q_OBJECT
    QString window;

    int depth() const { return ui->found(QStringLiteral("navigator"))->property("depth").toInt(); }

    bool press(const QString &key) {
        const bool ok = X11Session::pressKeys(window, {key});
        QTest::qWait(150);
        return ok;
    }

    // The window as the X server shows it, in both themes (and at both
    // widths when asked), when ZELKA_X11_SHOTS names a folder.
    void shootThemes(const QString &name, bool bothWidths = true) {
        if (qEnvironmentVariableIsEmpty("ZELKA_X11_SHOTS"))
            return;
        const QSize before = view->size();
        const QList<int> widths = bothWidths ? QList<int>{1280, 400} : QList<int>{before.width()};
        for (int width : widths) {
            view->resize(width, 800);
            for (bool dark : {true, false}) {
                AppColors::setIsDark(dark);
                QTest::qWait(500);
                const QRect frame(view->position(), view->size());
                X11Session::shoot(
                    QStringLiteral("%1-%2-%3").arg(name).arg(width).arg(dark ? "dark" : "light"), frame);
            }
        }
        AppColors::setIsDark(true);
        view->resize(before);
        QTest::qWait(300);
    }

    void settle() {
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        QTest::qWait(400);
    }

  public:
    X11ScreensTest() : ScreenTest(QStringLiteral("x11")) {}

  private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(X11Session::active(&why), qPrintable(why));
        QVERIFY2(startSignedIn(), qPrintable(failure));
        window = X11Session::waitForWindow(QStringLiteral("Zelka Ridad"), 20000);
        QVERIFY2(!window.isEmpty(), "the app's window is not on the X server");
    }

    void cleanupTestCase() {
        ui.reset();
        view.reset();
    }

    // Every function starts on the main screen, no page above it and no
    // sheet or dialog open, however the one before ended.
    void init() {
        QVERIFY2(backTo(QStringLiteral("mainScreen")), qPrintable(failure));
        settle();
    }

    void everyDestinationShows_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Accueil") << "Accueil"
                                 << "dashboardScreen";
        QTest::newRow("Caisse") << "Caisse"
                                << "posHomeScreen";
        QTest::newRow("Réservations") << "Réservations"
                                      << "reservationsScreen";
        QTest::newRow("Espaces") << "Espaces"
                                 << "espacesScreen";
        // Its figures over the starting options, on an account that never
        // wrote its catalogue.
        QTest::newRow("Ventes additionnelles") << "hub_Ventes additionnelles"
                                               << "optionsCatalogueScreen";
    }

    void everyDestinationShows() {
        QFETCH(QString, destination);
        QFETCH(QString, screen);
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        ui->click(destination.startsWith(u"hub_") ? destination : QStringLiteral("side_") + destination);
        QTRY_VERIFY2_WITH_TIMEOUT(ui->isShown(screen), qPrintable(ui->visibleTexts().join(u'|')), 15000);
        QTest::qWait(300);
        ui->grabWidthsAndThemes(QStringLiteral("x11"), destination);
        shootThemes(QStringLiteral("x11-") + destination);
        // A hub entry's screen, a page of its own once the window was
        // narrowed for the pictures: Escape leaves it.
        if (destination.startsWith(u"hub_")) {
            settle();
            QVERIFY(press(QStringLiteral("Escape")));
            QTRY_VERIFY2(!ui->isShown(screen), qPrintable(ui->visibleTexts().join(u'|')));
            settle();
        }
    }

    // The quote form's catalogue picker lists the starting options of an
    // account that never wrote its catalogue.
    void quoteFormPicksFromTheCatalogue() {
        view->resize(1280, 800);
        settle();
        ui->click(QStringLiteral("hub_Devis & contrats"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisListScreen")));
        settle();
        ui->click(QStringLiteral("devisNewButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("devisFormScreen")));
        settle();
        ui->click(QStringLiteral("fromCatalogueButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->anyItem(QStringLiteral("pickerOption_3")), 15000);
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("pickerOption_3")));
        settle();
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("devisFormScreen")));
        settle();
        ui->click(QStringLiteral("side_Accueil"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("devisListScreen")));
        settle();
    }

    // The waiter sheet's switch reads in both themes, in the app's accent
    // colours, and Escape typed on the server closes the sheet.
    void waiterSheetReadsInBothThemes() {
        view->resize(1280, 800);
        ui->click(QStringLiteral("side_Caisse"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("ajouterServeur")));
        ui->click(QStringLiteral("ajouterServeur"));
        QQuickItem *manager = nullptr;
        QTRY_VERIFY((manager = ui->anyItem(QStringLiteral("managerServeurSwitch"))));
        QVERIFY(ui->waitUntilStill(QStringLiteral("managerServeurSwitch")));
        auto *label = manager->property("contentItem").value<QQuickItem *>();
        for (bool dark : {true, false}) {
            AppColors::setIsDark(dark);
            QTest::qWait(400);
            QTRY_COMPARE(label->property("color").value<QColor>(), AppColors::textPrimary());
        }
        AppColors::setIsDark(true);
        shootThemes(QStringLiteral("x11-waiter-sheet"));
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("managerServeurSwitch")));
    }

    // Closed by Escape typed on the X server, a sheet or a dialog gives the
    // keyboard back to the page: the next Escape and Alt+Left leave it.
    void keysWorkAgainAfterAPopupCloses_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("back");
        QTest::addColumn<int>("width");
        QTest::newRow("sheet, Alt+Left") << "tile_langue"
                                         << "languageSheet"
                                         << "alt+Left" << 1280;
        QTest::newRow("sheet, Escape, narrow") << "tile_langue"
                                               << "languageSheet"
                                               << "Escape" << 400;
        QTest::newRow("dialog, Alt+Left") << "tile_about"
                                          << "aboutDialog"
                                          << "alt+Left" << 1280;
        QTest::newRow("sign-out dialog, Escape") << "signOutButton"
                                                 << "signOutDialog"
                                                 << "Escape" << 1280;
    }

    void keysWorkAgainAfterAPopupCloses() {
        QFETCH(QString, opener);
        QFETCH(QString, popup);
        QFETCH(QString, back);
        QFETCH(int, width);
        view->resize(width, 800);
        Navigator::instance()->push(QStringLiteral("ProfileScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        settle();
        QCOMPARE(depth(), 2);

        QQuickItem *flick = ui->item(QStringLiteral("profileFlick"));
        QVERIFY2(flick, "no item profileFlick");
        QQuickItem *button = ui->item(opener);
        QVERIFY(button);
        // Brought into view, as a user scrolls to it.
        const qreal y =
            button->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        flick->setProperty("contentY", qMax(0.0, y - 100));
        QTest::qWait(100);
        ui->click(opener);
        QObject *shown = nullptr;
        QTRY_VERIFY((shown = ui->found(QStringLiteral("profileScreen"))->findChild<QObject *>(popup)) &&
                    shown->property("opened").toBool());
        ui->grab(QStringLiteral("x11-%1-%2").arg(popup).arg(width));
        shootThemes(QStringLiteral("x11-%1-%2").arg(popup).arg(width), false);
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!shown->property("visible").toBool());
        QCOMPARE(depth(), 2);

        QVERIFY(press(back));
        QTRY_COMPARE(depth(), 1);
        settle();
    }

    // The desktop's file and print dialogs are windows of another program:
    // when one closes, the app's window takes the keyboard back, so Escape
    // typed next (to whatever window has it, as a user types) leaves the page.
    void keysWorkAgainAfterADesktopDialog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("save as") << "save"
                                 << "Enregistrer sous…";
        QTest::newRow("print") << "print"
                               << "Imprimer";
    }

    void keysWorkAgainAfterADesktopDialog() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(QStringLiteral("recu.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        qputenv(DialogProgram::kProgramVariable, DIALOGS_PROGRAM);
        const auto noDialogs = qScopeGuard([] { qunsetenv(DialogProgram::kProgramVariable); });

        view->resize(1280, 800);
        Navigator::instance()->push(QStringLiteral("ProfileScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        settle();
        QCOMPARE(depth(), 2);
        QVERIFY(X11Session::pressKeys(window, {}));
        QTRY_VERIFY(view->isActive());

        if (kind == u"save")
            Documents::instance()->saveAs(pdf);
        else
            Documents::instance()->print(pdf, QStringLiteral("Reçu"));
        const QString dialog = X11Session::waitForWindow(title, 60000);
        QVERIFY2(!dialog.isEmpty(), "the dialog did not show");
        QTRY_VERIFY(!view->isActive());
        QTest::qWait(500);
        QVERIFY(X11Session::pressKeys(dialog, {QStringLiteral("Escape")}));
        QTRY_VERIFY_WITH_TIMEOUT(X11Session::windowsTitled(title).isEmpty(), 30000);

        QTRY_VERIFY2_WITH_TIMEOUT(view->isActive(), "no window has the keyboard", 15000);
        QVERIFY(X11Session::pressKeysAsTyped({QStringLiteral("Escape")}));
        QTRY_COMPARE(depth(), 1);
        settle();
    }

    // Escape on a form asks before throwing away what was typed, and only
    // then: an untouched form just closes.
    void escapeAsksBeforeDiscardingTypedInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("untouched") << QString();
        QTest::newRow("a name typed") << QStringLiteral("Salle Awa");
    }

    void escapeAsksBeforeDiscardingTypedInput() {
        QFETCH(QString, typed);
        view->resize(1280, 800);
        Navigator::instance()->push(QStringLiteral("EspaceFormScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("espaceFormScreen")));
        settle();
        if (!typed.isEmpty()) {
            ui->click(QStringLiteral("nomField"));
            QVERIFY(X11Session::typeText(window, typed));
            QTRY_COMPARE(ui->found(QStringLiteral("nomField"))->property("text").toString(), typed);
        }
        QVERIFY(press(QStringLiteral("Escape")));
        if (typed.isEmpty()) {
            QTRY_COMPARE(depth(), 1);
            settle();
            return;
        }
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = ui->anyItem(QStringLiteral("confirmTitle"))) && dialog->isVisible());
        QCOMPARE(dialog->property("text").toString(), QStringLiteral("Abandonner la saisie ?"));
        ui->grab(QStringLiteral("x11-discard-dialog-1280"));
        shootThemes(QStringLiteral("x11-discard-dialog-1280"), false);
        // Escape on the question keeps the form and what was typed.
        QTest::qWait(300);
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("confirmTitle")));
        QCOMPARE(depth(), 2);
        QCOMPARE(ui->found(QStringLiteral("nomField"))->property("text").toString(), typed);
        // Alt+Left asks again; "Abandonner" leaves.
        QTest::qWait(300);
        QVERIFY(press(QStringLiteral("alt+Left")));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        QVERIFY(ui->waitUntilStill(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_COMPARE(depth(), 1);
        settle();
    }

    // The pointer on a document's "Partager": the row tints evenly, with no
    // line drawn across it (the stock ripple drew one on these rows).
    void exportRowUnderThePointer() {
        view->resize(1280, 800);
        Navigator::instance()->push(QStringLiteral("DocumentFormScreen"), {{"type", "decharge"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("documentFormScreen")));
        settle();
        setField(QStringLiteral("docNom"), QStringLiteral("Awa Koné"));
        setField(QStringLiteral("docObjet"), QStringLiteral("Salle A, clés et sono"));
        ui->click(QStringLiteral("documentGenerer"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("exportShare")), 20000);
        QVERIFY(ui->waitUntilStill(QStringLiteral("exportShare")));
        QQuickItem *share = ui->anyItem(QStringLiteral("exportShare"));
        QTest::mouseMove(view.get(),
                         share->mapToScene(QPointF(share->width() / 2, share->height() / 2)).toPoint());
        QTRY_VERIFY(share->property("hovered").toBool());
        QTest::qWait(300);
        // Between the subtitle and the chevron the row is one colour, from a
        // few pixels above its middle to a few below.
        const QImage shot = view->grabWindow();
        const qreal scale = shot.width() / qreal(view->width());
        const QPointF sample = share->mapToScene(QPointF(share->width() * 0.75, share->height() / 2));
        const QRgb above = shot.pixel(int(sample.x() * scale), int((sample.y() - 4) * scale));
        for (int dy = -3; dy <= 4; ++dy)
            QVERIFY2(shot.pixel(int(sample.x() * scale), int((sample.y() + dy) * scale)) == above,
                     qPrintable(QStringLiteral("%1 px from the middle").arg(dy)));
        ui->grab(QStringLiteral("x11-export-row-hovered-1280"));
        QVERIFY(press(QStringLiteral("Escape")));
        QTRY_VERIFY(!shown(QStringLiteral("exportShare")));
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        settle();
    }

    // A double click through the X server on "Créer" of "Nouvelle caisse"
    // and on "Ajouter" of a register's product form, its second press 120,
    // 200 or 300 ms after the first: one register, one product, and the
    // second press opens nothing under the closed form (a register's card
    // opens its till).
    void oneRecordPerDoubleClick_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("secondMs");
        for (int ms : {120, 200, 300}) {
            QTest::addRow("register, %d ms", ms) << "register" << ms;
            QTest::addRow("register product, %d ms", ms) << "register product" << ms;
        }
    }

    void oneRecordPerDoubleClick() {
        QFETCH(QString, form);
        QFETCH(int, secondMs);
        view->resize(1280, 800);
        const bool product = form == u"register product";
        const auto made = [&] {
            return product ? int(server.requestBodies("POST", QStringLiteral("/vovad/pos/produits")).size())
                           : int(await(loadCaisses()).size());
        };
        QString button;
        if (product) {
            Navigator::instance()->push(
                QStringLiteral("PosCatalogueScreen"),
                {{"caisse", QVariantMap{{"id", "default"}, {"nom", "Caisse principale"}}}});
            QTRY_VERIFY(ui->isShown(QStringLiteral("posCatalogueScreen")));
            settle();
            ui->click(QStringLiteral("ajouterProduit"));
            button = QStringLiteral("enregistrerProduit");
            QVERIFY(ui->waitUntilStill(button));
            setField(QStringLiteral("nomProduit"), QStringLiteral("Jus de bissap"));
            setField(QStringLiteral("prixProduit"), QStringLiteral("700"));
        } else {
            ui->click(QStringLiteral("side_Caisse"));
            QTRY_VERIFY(ui->isShown(QStringLiteral("caisse_0")));
            settle();
            ui->click(QStringLiteral("nouvelleCaisse"));
            button = QStringLiteral("creerCaisse");
            QVERIFY(ui->waitUntilStill(button));
            setField(QStringLiteral("nomCaisseField"), QStringLiteral("Bar VIP"));
        }
        const int before = made();
        const int pages = depth();
        QQuickItem *target = ui->anyFound(button);
        QTRY_VERIFY(target->isEnabled());
        const QPoint at = view->mapToGlobal(
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QVERIFY(X11Session::clickTwice(at, secondMs));
        QTRY_COMPARE(made(), before + 1);
        QTRY_VERIFY(!shown(button));
        settle();
        QCOMPARE(made(), before + 1);
        QCOMPARE(depth(), pages);
        QVERIFY2(!ui->isShown(QStringLiteral("posScreen")), "the second press opened a register");
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        settle();
    }
};

QTEST_MAIN(X11ScreensTest)
#include "tst_x11_screens.moc"
