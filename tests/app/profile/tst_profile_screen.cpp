/*
 * Drives the profile page in a live window against a local test server, then checks what is
 * displayed, which navigation request was recorded and what reached the server. Qt Test runs the
 * slots in the order they are written, with init() before each one and before each data row. The
 * window, the signed-in session and the server are shared by them all, so a slot that changes the
 * role, the selected tab, the network or the stored work puts it back before it ends. The slot
 * that really signs out has to stay last, since nothing after it would have a session.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_config.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_mode_notifier.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_storage.h"
#include "must_find.h"
#include "screen_test.h"
#include "test_server.h"

// The profile hub driven like a user would: what an owner sees, the tiles
// that lead elsewhere, the dialogs, the theme switch, a cashier who
// administers the platform, and the sign-out.
class ProfileScreenTest : public ScreenTest {
    Q_OBJECT
  public:
    ProfileScreenTest() : ScreenTest(QStringLiteral("profile")) {}

  private:
    // Read afresh from the navigator on each call, so a loop around pop() sees the stack shrink; 1
    // means only the root page is left.
    int depth() const { return ui->found(QStringLiteral("navigator"))->property("depth").toInt(); }

    // Pops down to the root and pushes a new page, so a slot never works on a profile that an
    // earlier one loaded. From a depth of 3 it pops twice, then pushes once.
    void reopen() {
        while (depth() > 1) {
            Navigator::instance()->pop();
            // The page popped goes once its slide is over, and with it what
            // it watched: the page pushed next reads it all again.
            QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
            // The busy flag falls when the slide ends, but the popped page may be deleted a little
            // later; waiting here runs the event loop, which carries out that deletion before the
            // next pop or push.
            QTest::qWait(350);
        }
        Navigator::instance()->push(QStringLiteral("ProfileScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        QTest::qWait(350); // the page slides in
    }

    // The first pause lets the current page come to rest, so the click lands on the button where
    // it finally stands; the second lets the page leave. Nothing is checked here: callers follow
    // with their own wait for the page they expect.
    void back() {
        QTest::qWait(350);
        ui->click(QStringLiteral("backButton"));
        QTest::qWait(350);
    }

    // The top of the page, then its end.
    void shoot(const QString &name) {
        // Each width gives three pictures, so one call writes six: "owner-dark" gives
        // profile-owner-dark-1280, the same with -middle and -end, then those three again for 400.
        for (int width : {1280, 400}) {
            view->resize(width, 800);
            QTest::qWait(300);
            ui->grab(QStringLiteral("profile-%1-%2").arg(name).arg(width));
            QQuickItem *flick = ui->item(QStringLiteral("profileFlick"));
            QVERIFY2(flick, "no item profileFlick");
            // The furthest the content can scroll while still filling the view: content 2000 high
            // in a flick 700 high gives 1300, and the middle picture is taken at 650.
            const qreal end = flick->property("contentHeight").toReal() - flick->height();
            flick->setProperty("contentY", end / 2);
            QTest::qWait(100);
            ui->grab(QStringLiteral("profile-%1-%2-middle").arg(name).arg(width));
            flick->setProperty("contentY", end);
            QTest::qWait(100);
            ui->grab(QStringLiteral("profile-%1-%2-end").arg(name).arg(width));
            // Back to the top, so the next width starts from there and the caller's later clicks
            // find the page unscrolled.
            flick->setProperty("contentY", 0);
        }
        // The callers go on in the wide layout, so the narrow width must not outlast the pictures.
        view->resize(1280, 800);
        QTest::qWait(100);
    }

    ThemeModeNotifier *theme() { return ProviderContainer::current()->notifier<ThemeModeNotifier>(); }

    // The dialog's lines as shown, top to bottom, each item after a bullet.
    QString dialogMessage() const {
        // Without a dialog the result is an empty string rather than a failure, which lets the
        // QTRY_ macros call this again and again until the text appears.
        QQuickItem *message = ui->anyItem(QStringLiteral("signOutMessage"));
        if (!message)
            return {};
        QList<QQuickItem *> rows = message->childItems();
        // childItems() gives no promise about position on screen, so the rows are sorted by y
        // before they are joined; the tests compare the order of the lines too.
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QStringList lines;
        for (QQuickItem *row : rows) {
            const QList<QQuickItem *> parts = row->childItems();
            // A line of the message is a visible row with exactly two children, the bullet first
            // and the text second. Any other child, and any hidden row, is left out.
            if (parts.size() != 2 || !row->isVisible())
                continue;
            // The bullet item exists on plain lines as well and is only hidden there, so its
            // visibility decides the prefix: shown beside "2 ventes non envoyées à la finance" it
            // gives "• 2 ventes non envoyées à la finance", hidden it gives the text alone.
            lines.append((parts.at(0)->isVisible() ? QStringLiteral("• ") : QString()) +
                         parts.at(1)->property("text").toString());
        }
        return lines.join(QLatin1Char('\n'));
    }

    // Waits for the enqueue to finish, so the write is already stored when a dialog opened next
    // counts it. The last argument is built from the name ("Mariage Yao" gives "Mariage Yao-cle"),
    // so different names keep the writes apart.
    void queueWrite(const QString &name) {
        const PendingWrite write =
            PendingWrite::create(QStringLiteral("/vovad/reservations"), QJsonObject{{"nomEvenement", name}},
                                 QStringLiteral("reservation"), name, name + "-cle");
        await(ProviderContainer::current()->notifier<OfflineQueue>()->enqueue(write));
    }

    // The dialog is a popup, not an item of the screen: found as an object.
    QObject *signOutDialog() const {
        // Searched under the profile page present at the time of the call, so the result belongs
        // to that page only and must be looked up again after reopen().
        const QString name = QStringLiteral("signOutDialog");
        return MustFind::orFail(ui->found(QStringLiteral("profileScreen"))->findChild<QObject *>(name), name,
                                std::source_location::current());
    }

    // Opened once the last one has fully gone (its fading overlay would
    // take the click) and the new one has faded in.
    void openSignOut() {
        QTRY_VERIFY(!signOutDialog()->property("visible").toBool());
        ui->click(QStringLiteral("signOutButton"));
        // A popup is visible from the start of its fade-in but opened only once the fade is over.
        // Waiting for opened here, and for visible to be false above, covers both transitions in
        // full.
        QTRY_VERIFY(signOutDialog()->property("opened").toBool());
    }

    // The key goes to the window and so to whatever holds the focus. Pressing Return without
    // clicking first therefore also tests which button the dialog focused by itself.
    void pressKey(Qt::Key key) {
        QTest::keyClick(view.get(), key);
        QTest::qWait(50);
    }

  private slots:
    // Runs once; if the sign-in fails here, Qt Test runs none of the slots, as none could work
    // without a session.
    void initTestCase() { QVERIFY2(startSignedIn(), qPrintable(failure)); }

    // Every function starts with no dialog or sheet open, the window wide
    // and the theme dark, however the one before ended; each opens the
    // profile anew.
    void init() {
        // The order matters: going back and switching the theme may still cause requests, so the
        // server is reset last and the counts in a slot start from its own requests.
        QVERIFY2(backTo(), qPrintable(failure));
        theme()->setDark(true);
        server.reset();
    }

    void cleanupTestCase() {
        // The helper looks items up in the view, so it goes first.
        ui.reset();
        view.reset();
    }

    void ownerSeesTheManagerSections() {
        reopen();
        // The account has no space yet. The zero appears once the page has its data, which makes
        // it a good first sign that loading is under way.
        QTRY_VERIFY(ui->showsText(QStringLiteral("0 espaces")));
        for (const char *text : {"Mon profil",
                                 "Awa",
                                 "Mon compte",
                                 "Non renseigné",
                                 "Mes espaces",
                                 "Mon équipe",
                                 "Paiements",
                                 "Mon portefeuille",
                                 "Mes montants à recevoir",
                                 "Configuration",
                                 "Aide",
                                 "Réglages",
                                 "Sécurité",
                                 "Légal",
                                 "Se déconnecter",
                                 "Version 1.0.2",
                                 "Ajouter votre logo (affiches QR)",
                                 "Mettez vos espaces en avant sur Zelka",
                                 "Aucun litige en cours",
                                 "Mode sombre"})
            // The account and the sections are read apart: each is waited for.
            QTRY_VERIFY2(ui->showsText(QString::fromUtf8(text)), text);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Aucun employé pour l'instant")));
        // Absence is checked only after everything expected has appeared. Checked at the opening,
        // it would pass simply because nothing had loaded yet.
        QVERIFY(!ui->showsText(QStringLiteral("Administration")));
        QVERIFY(!ui->showsText(QStringLiteral("Retraits & commissions")));
        shoot(QStringLiteral("owner-dark"));
        QVERIFY(ui->showsText(QStringLiteral("Activé : fond sombre")));
        QVERIFY(ui->found(QStringLiteral("switch_theme"))->property("checked").toBool());
        // The switch keeps its name and says what it does: on is dark.
        theme()->setDark(false);
        // The label is waited for because it follows the notifier through the page; once it has
        // changed, the name and the switch can be checked at once.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Désactivé : fond clair")));
        QVERIFY(ui->showsText(QStringLiteral("Mode sombre")));
        QVERIFY(!ui->found(QStringLiteral("switch_theme"))->property("checked").toBool());
        shoot(QStringLiteral("owner-light"));
        theme()->setDark(true);
    }

    void tilesLeadWhereTheySay() {
        reopen();
        ui->click(QStringLiteral("tile_modules"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("modulesScreen")));
        back();

        // Back from the promotions, their count is read again.
        QTRY_VERIFY(!server.requests("/host/promotions").isEmpty());
        // Counted only after the page's first read has arrived; otherwise that late read could be
        // mistaken for the one made on coming back.
        const int before = server.requests("/host/promotions").size();
        ui->click(QStringLiteral("tile_promotions"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("promotionsScreen")));
        back();
        // One more request could come from the promotions page itself, so two more are required:
        // with one request before, at least three must be seen, the last of them from the profile
        // reading its count again.
        QTRY_VERIFY(server.requests("/host/promotions").size() > before + 1);

        struct Lead {
            const char *item;
            const char *request;
        };
        // Checking the navigator's recorded request tells where a tile leads without knowing any
        // item of the page that opens.
        for (const Lead &lead :
             {Lead{"manageTeamButton", "push:TeamScreen"}, Lead{"tile_monActivite", "push:MonActiviteScreen"},
              Lead{"tile_academie", "push:AcademieScreen"}, Lead{"tile_disputes", "push:DisputesScreen"},
              Lead{"tile_wallet", "push:WalletScreen"}, Lead{"tile_terms", "push:TermsScreen"}}) {
            ui->click(QString::fromLatin1(lead.item));
            QTRY_COMPARE(Navigator::instance()->lastRequest(), QString::fromLatin1(lead.request));
            // The profile must be gone before going back, or the check that it is shown again
            // could pass on the page that had not yet left.
            QTRY_VERIFY(!ui->isShown(QStringLiteral("profileScreen")));
            back();
            QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        }

        // "Voir" closes the profile and shows the "Espaces" destination.
        ui->click(QStringLiteral("voirEspacesButton"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("profileScreen")));
        QTRY_COMPARE(ProviderContainer::current()->notifier<MainTabNotifier>()->index(), 3);
        // The selected tab belongs to the container and outlasts this slot, so the first one is
        // selected again for those that follow.
        ProviderContainer::current()->notifier<MainTabNotifier>()->setIndex(0);
    }

    void dialogsAndSheets() {
        reopen();
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa")));
        // The name dialog sends the trimmed names and the header follows.
        ui->click(QStringLiteral("tile_name"));
        // Dialog and sheet contents are looked up with the any... helpers and pressed with tap(),
        // since a popup is not a child of the page; items of the page itself use click(), found()
        // and showsText().
        QTRY_VERIFY(ui->anyItem(QStringLiteral("editFirstField")));
        QTest::qWait(300);
        ui->grab(QStringLiteral("profile-name-dialog-1280"));
        // The spaces around both names are deliberate: "  Awa " must leave as "Awa" and " Koné  "
        // as "Koné".
        ui->anyFound(QStringLiteral("editFirstField"))->setProperty("text", QStringLiteral("  Awa "));
        ui->anyFound(QStringLiteral("editLastField"))->setProperty("text", QStringLiteral(" Koné  "));
        ui->tap(QStringLiteral("editSaveButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Awa Koné")));
        // The whole body is compared, so an extra field would fail as well as a wrong one. The
        // header was waited for first, which means the request has been recorded by now.
        QCOMPARE(server.requests("/users/me/profile").last().value("body").toObject(),
                 (QJsonObject{{"firstName", "Awa"}, {"lastName", "Koné"}}));
        // The initials come from the names just saved, so they show that the avatar follows as
        // well as the title.
        QTRY_VERIFY(ui->showsText(QStringLiteral("AK")));

        // Cancelling sends nothing.
        const int puts = server.requests("/users/me/profile").size();
        // The count is taken before the dialog opens, so anything sent by opening or cancelling it
        // would show as a difference.
        ui->click(QStringLiteral("tile_phone"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("editCancelButton")));
        ui->tap(QStringLiteral("editCancelButton"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("editCancelButton")));
        // Gives a request sent by mistake the time to arrive before the counts are compared.
        QTest::qWait(300);
        QCOMPARE(server.requests("/users/me/profile").size(), puts);

        // The password dialog: three hidden fields, a mismatch stays local.
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        ui->click(QStringLiteral("tile_password"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("newPasswordField")));
        // The two values have the same length and differ only in the last letter, so nothing short
        // of a full comparison tells them apart.
        ui->anyFound(QStringLiteral("newPasswordField"))->setProperty("text", QStringLiteral("abcdef"));
        ui->anyFound(QStringLiteral("confirmPasswordField"))->setProperty("text", QStringLiteral("abcdeg"));
        QTest::qWait(300);
        ui->grab(QStringLiteral("profile-password-dialog-1280"));
        ui->tap(QStringLiteral("passwordConfirmButton"));
        // The spy was created after the name was saved, so the single message it holds can only
        // come from this dialog.
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Les mots de passe ne correspondent pas"));
        QVERIFY(server.requests("/auth/change-password").isEmpty());
        // The mismatch closes the dialog too; it must be gone before the next tile is clicked, as
        // its overlay would take the click.
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("newPasswordField")));
        QTest::qWait(300);

        ui->click(QStringLiteral("tile_about"));
        QTRY_VERIFY(ui->anyText(
            QStringLiteral("Gérez vos espaces événementiels et réservations depuis votre mobile.")));
        QTest::qWait(300);
        ui->grab(QStringLiteral("profile-about-1280"));
        ui->tap(QStringLiteral("aboutCloseButton"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("aboutCloseButton")));

        ui->click(QStringLiteral("tile_langue"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("language_English")));
        QTest::qWait(400);
        // Resized while the sheet is open, so the picture also shows that the sheet adapts to a
        // narrow window.
        view->resize(400, 800);
        QTest::qWait(300);
        ui->grab(QStringLiteral("profile-language-400"));
        ui->tap(QStringLiteral("language_English"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("language_English")));
        view->resize(1280, 800);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Français")));
    }

    // A cashier sees no management sections; the platform flag adds the console.
    void cashierWhoAdministersThePlatform() {
        // Answered before the role changes: the cashier's own "Profil"
        // destination reads the account as soon as it appears.
        QJsonObject me{{"id", "u1"}, {"firstName", "Ali"}, {"lastName", ""}, {"isPlatformAdmin", true}};
        // The object is copied into itself by value: the inner "user" holds the four fields and no
        // further "user", so the reader finds them at either level.
        me.insert("user", me);
        // The account is read by several pages and again after the invalidation below, so the
        // answer is scripted for many reads rather than one.
        server.script("GET", "/auth/me", 200, me, 20);
        await(saveCurrentRole(EmployeeRole::caissier));
        // Done after the role is saved: invalidated earlier, the provider could be read again with
        // the old role still stored.
        ProviderContainer::current()->invalidate(currentRoleProvider);
        reopen();
        // Read again whatever an earlier page of this run left loaded.
        for (const char *name : {"profileProvider", "isPlatformAdminProvider"})
            ProviderContainer::current()->invalidate(*ProviderDef::byName(QString::fromLatin1(name)));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Ali")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Console admin")));
        QVERIFY(ui->showsText(QStringLiteral("Ali")));
        // The name and the console have appeared by now, so these sections are truly withheld and
        // not just late.
        for (const char *hidden : {"Mon équipe", "Paiements", "Configuration", "Modules"})
            QVERIFY2(!ui->showsText(QString::fromUtf8(hidden)), hidden);
        shoot(QStringLiteral("cashier-admin-dark"));
        ui->click(QStringLiteral("tile_console"));
        QTRY_COMPARE(Navigator::instance()->lastRequest(), QStringLiteral("push:AdminConsoleScreen"));
        back();

        // Puts the owner's view back for the next slots: the stored role is removed first, then
        // the provider is made to read again.
        await(Preferences::instance().remove(QStringLiteral("current_employee_role")));
        ProviderContainer::current()->invalidate(currentRoleProvider);
    }

    // Work still on the device is named before leaving. Online, "Envoyer
    // d'abord" (the keyboard's first choice) sends it; a refusal is said,
    // then what is left is shown; open orders stay for the account. Escape
    // closes without signing out.
    void signOutSaysWhatIsLeft() {
        reopen();
        // Must be set before the sales are stored, because only sales stored with this flag on are
        // counted as waiting for finance.
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        queueWrite(QStringLiteral("Mariage Yao"));
        for (const char *id : {"9000000000001", "9000000000002"}) {
            Vente sale;
            sale.id = QString::fromLatin1(id);
            sale.caisseId = QStringLiteral("default");
            sale.lignes = {LigneVente{QStringLiteral("Bière"), CategorieProduit::boisson, 1000, 1, {}}};
            // One line of one unit at 1000, with no reduction, so both totals are 1000.
            sale.total = sale.totalBrut = 1000;
            sale.createdAt = QDateTime::currentDateTime();
            await(ajouterVente(sale.caisseId, sale));
        }
        const Caisse bar{QStringLiteral("bar"), QStringLiteral("Bar"), QDateTime::currentDateTime()};
        const Produit jus{QStringLiteral("p"), QStringLiteral("Jus"), CategorieProduit::boisson, 500, {}, {}};
        PosSessions::instance()->ouvrir(bar, std::nullopt)->selection().ajouter(jus);
        // Closing the session does not discard the selection: the one drink added above stays on
        // the device and is the open order that the dialog counts.
        PosSessions::instance()->fermer(bar.id);
        const QString order =
            QStringLiteral("• 1 commande ouverte (gardée sur cet appareil pour votre compte)");

        openSignOut();
        // Compared as a whole, so the order is fixed too: writes, sales, open orders, then the
        // question.
        QTRY_COMPARE(dialogMessage(), QStringLiteral("Des éléments ne sont pas encore envoyés :\n"
                                                     "• 1 opération en attente d'envoi\n"
                                                     "• 2 ventes non envoyées à la finance\n") +
                                          order + QStringLiteral("\nVoulez-vous vous déconnecter ?"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("sendFirstButton")));
        ui->grabWidthsAndThemes(QStringLiteral("profile"), QStringLiteral("signout-pending"));

        // Each path refuses a single time, so the first try fails and the second, made further
        // down, goes through without any new script.
        server.script("POST", "/vovad/reservations", 503, QJsonObject{{"message", "Maintenance"}});
        server.script("POST", "/vovad/finance/transactions", 503, QJsonObject{{"message", "Maintenance"}});
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(dialogMessage().contains(QStringLiteral("L'envoi n'a pas abouti")));
        // Both sales are still there: the try stopped at the refused one and did not go on to the
        // other.
        QTRY_VERIFY(dialogMessage().contains(QStringLiteral("• 2 ventes non envoyées à la finance")));
        QTest::qWait(100);
        ui->grab(QStringLiteral("profile-signout-refused-1280"));
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!signOutDialog()->property("visible").toBool());
        // Neither the failed try nor Escape may end the session.
        QVERIFY(server.requests("/auth/logout").isEmpty());

        openSignOut();
        ui->tap(QStringLiteral("sendFirstButton"));
        QTRY_VERIFY(!ui->anyItem(QStringLiteral("sendFirstButton")));
        QTRY_COMPARE(dialogMessage(),
                     QStringLiteral("Tout a été envoyé.\nDes commandes ne sont pas terminées :\n") + order +
                         QStringLiteral("\nVoulez-vous vous déconnecter ?"));
        // One refused request from the first try, then one for each of the two sales in the
        // second: 1 + 2 = 3.
        QCOMPARE(server.requests("/vovad/finance/transactions").size(), 3);
        ui->grab(QStringLiteral("profile-signout-sent-1280"));
        // Nothing left to send: the keyboard starts on "Annuler", and Tab
        // goes round the dialog's buttons without leaving it.
        QTRY_COMPARE(view->activeFocusItem()->objectName(), QStringLiteral("cancelButtonInner"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(view->activeFocusItem()->objectName(), QStringLiteral("confirmButtonInner"));
        pressKey(Qt::Key_Tab);
        QCOMPARE(view->activeFocusItem()->objectName(), QStringLiteral("cancelButtonInner"));
        // Return on the focused "Annuler" closes the dialog like Escape does, and no sign-out
        // request may follow.
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(!signOutDialog()->property("visible").toBool());
        QVERIFY(server.requests("/auth/logout").isEmpty());

        // Offline: nothing is offered to send, and the user is told when it goes.
        network->setTypes({QStringLiteral("none")});
        // Queued once the network is off; queued while online, it could be sent before the dialog
        // had counted it.
        queueWrite(QStringLiteral("Baptême Koné"));
        openSignOut();
        QVERIFY(!ui->anyItem(QStringLiteral("sendFirstButton")));
        QTRY_VERIFY(dialogMessage().contains(
            QStringLiteral("\nHors ligne : ils seront envoyés à votre prochaine connexion.\n")));
        ui->grabWidthsAndThemes(QStringLiteral("profile"), QStringLiteral("signout-offline"));
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!signOutDialog()->property("visible").toBool());

        network->setTypes({QStringLiteral("wifi")});
        // Coming back online is enough for the queue to send by itself; waiting for zero keeps
        // this write out of the counts of the next slot.
        QTRY_COMPARE(ProviderContainer::current()->notifier<OfflineQueue>()->count(), 0);
        // The open order would otherwise stay on the device and add a line to the messages of
        // later slots.
        PosSessions::instance()->abandonner({bar.id});
    }

    // Opened from the side bar, the profile sits in the main screen's pane,
    // which the badge's count and the role's reload go through: "Envoyer
    // d'abord" keeps the dialog open while it sends and after, and shows
    // what is left (or that all went), whatever came back and however it
    // was pressed; the user stays signed in until "Déconnexion".
    void sendFirstKeepsTheDialogOpenInTheSidePane_data() {
        QTest::addColumn<QString>("backEnd");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QString>("said");
        // The rows pair each state of the back end with a way of pressing the button. What a row
        // stores on the device stays there for the next one, so the slot empties the queue before
        // it ends.
        QTest::newRow("sent") << "up" << false << "Tout a été envoyé.";
        QTest::newRow("sent, by keyboard") << "up" << true << "Tout a été envoyé.";
        QTest::newRow("a 503") << "503" << false << "L'envoi n'a pas abouti";
        QTest::newRow("unreachable") << "down" << true << "Le serveur est injoignable";
    }
    void sendFirstKeepsTheDialogOpenInTheSidePane() {
        QFETCH(QString, backEnd);
        QFETCH(bool, byKeyboard);
        QFETCH(QString, said);
        // reopen() is not used here: it pushes the profile as a page of its own, while this case
        // needs it inside the pane, reached from the root.
        while (depth() > 1) {
            Navigator::instance()->pop();
            QTest::qWait(350);
        }
        view->resize(1280, 800);
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        queueWrite(QStringLiteral("Dot ") + tag);
        Vente sale;
        // Makes a new id for each row, kept apart from the fixed ids used earlier: a clock ending
        // in 345678 gives 9100000345678, and the result stays between 9100000000000 and
        // 9100000999999.
        sale.id = QString::number(9100000000000 + QDateTime::currentMSecsSinceEpoch() % 1000000);
        sale.caisseId = QStringLiteral("default");
        sale.lignes = {LigneVente{QStringLiteral("Bière"), CategorieProduit::boisson, 1000, 1, {}}};
        sale.total = sale.totalBrut = 1000;
        sale.createdAt = QDateTime::currentDateTime();
        await(ajouterVente(sale.caisseId, sale));

        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        ui->click(QStringLiteral("hub_Profil"));
        // Both must be shown: the profile alone could be a pushed page, and the pane alone could
        // hold another destination.
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubPane")) && ui->isShown(QStringLiteral("profileScreen")));
        QTest::qWait(350);
        openSignOut();
        // A QPointer becomes null when its object is destroyed, so the later check can tell the
        // same dialog from a new one built in its place.
        const QPointer<QObject> dialog = signOutDialog();
        QTRY_VERIFY(ui->anyItem(QStringLiteral("sendFirstButton")));

        // A failed check returns from the slot at once; the guard still restores the address,
        // without which the following rows would talk to a dead one.
        const auto online = qScopeGuard([this] { ApiConfig::setBaseUrl(server.apiBase()); });
        if (backEnd == u"503") {
            // Several refusals are scripted for each path, so that a repeated request during the
            // wait is refused as well and the outcome stays the same.
            server.script("POST", "/vovad/reservations", 503, QJsonObject{{"message", "Maintenance"}}, 3);
            server.script("POST", "/vovad/finance/transactions", 503, QJsonObject{{"message", "Maintenance"}},
                          3);
        } else if (backEnd == u"down") {
            // The device still believes it is online here; only the address fails to answer, which
            // has a message different from being offline.
            ApiConfig::setBaseUrl(deadApiBase());
        }
        if (byKeyboard)
            pressKey(Qt::Key_Return);
        else
            ui->tap(QStringLiteral("sendFirstButton"));
        // The wait is long because a connection that fails may take far longer to report than an
        // answer does.
        QTRY_VERIFY_WITH_TIMEOUT(dialogMessage().contains(said), 20000);
        // Whatever the screens behind did meanwhile, it is the same dialog, open.
        QTest::qWait(500);
        QVERIFY(dialog);
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(dialogMessage().endsWith(QStringLiteral("Voulez-vous vous déconnecter ?")));
        if (backEnd == u"up") {
            QVERIFY(!ui->anyItem(QStringLiteral("sendFirstButton")));
            QVERIFY(server.requestBodies("POST", "/vovad/finance/transactions").size() >= 1);
        } else {
            // Exactly one write, because the previous row waited for an empty queue before it
            // ended.
            QVERIFY(dialogMessage().contains(QStringLiteral("• 1 opération en attente d'envoi")));
            QVERIFY(ui->anyItem(QStringLiteral("sendFirstButton")));
        }
        if (backEnd == u"up" && !byKeyboard)
            for (bool dark : {true, false}) {
                // Sets the colours directly and leaves the theme notifier alone, as only the
                // pictures need both looks; dark is set again just below.
                AppColors::setIsDark(dark);
                QTest::qWait(400);
                ui->grab(QStringLiteral("profile-signout-pane-sent-1280-%1").arg(dark ? "dark" : "light"));
            }
        AppColors::setIsDark(true);
        QVERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        QVERIFY(server.requests("/auth/logout").isEmpty());

        // The guard acts only when the slot ends, but the replay below already needs the working
        // address.
        ApiConfig::setBaseUrl(server.apiBase());
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(ui->isShown(QStringLiteral("profileScreen")));
        QVERIFY(server.requests("/auth/logout").isEmpty());
        // What was left goes with the queue's own next try.
        ProviderContainer::current()->notifier<OfflineQueue>()->startReplay();
        // Zero is required before the next row, whose dialog expects only its own write.
        QTRY_COMPARE_WITH_TIMEOUT(ProviderContainer::current()->notifier<OfflineQueue>()->count(), 0, 30000);
        // Leaves the pane, so the next row opens the profile anew from the side bar instead of
        // finding it already there.
        ui->click(QStringLiteral("side_Accueil"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("hubPane")));
    }

    // Last: it ends the session.
    void signOutFromTheAppBar() {
        reopen();
        // The icon in the bar and the button in the page lead to the same confirmation: the first
        // is cancelled, the second accepted.
        ui->click(QStringLiteral("signOutIcon"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        QTest::qWait(300);
        ui->grab(QStringLiteral("profile-signout-confirm-1280"));
        // "Annuler" keeps the user signed in.
        ui->tap(QStringLiteral("cancelButton"));
        // Leaves time for a sign-out request sent by mistake to arrive before its absence is
        // checked.
        QTest::qWait(300);
        QVERIFY(server.requests("/auth/logout").isEmpty());
        QVERIFY(ui->isShown(QStringLiteral("profileScreen")));

        ui->click(QStringLiteral("signOutButton"));
        QTRY_VERIFY(ui->anyItem(QStringLiteral("confirmButton")));
        ui->tap(QStringLiteral("confirmButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("loginScreen")), 10000);
        // Exactly one request: neither the cancelled dialog nor the accepted one may add another.
        QCOMPARE(server.requests("/auth/logout").size(), 1);
        QVERIFY(!ui->isShown(QStringLiteral("posFloatingBubble")));
    }
};

// Provides main() with a GUI application. The moc file is included below it because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_MAIN(ProfileScreenTest)
#include "tst_profile_screen.moc"
