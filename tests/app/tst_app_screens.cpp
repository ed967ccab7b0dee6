/*
 * Drives the application's QML screens through one continuous session: splash, sign-in, main
 * screen, status bars, page moves, and finally a session the back end refuses. Qt Test runs the
 * private slots in declaration order, and they share one window, server, token store and network
 * stub, so each slot starts from what the previous ones left behind. Signing in has to come before
 * the bar, queue, theme and navigation checks, and the slot that ends the session has to stay
 * last. Checks on state that settles through the event loop use the retrying QTRY macros, while
 * plain ones assert what must already hold at that instant.
 */
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/storage/preferences.h"
#include "core/theme/theme_mode_notifier.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/pos/data/pos_sessions.h"
#include "screen_test.h"
#include "test_server.h"

// The real screens, offscreen, driven by objectName against the local back end.
class AppScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    AppScreensTest() : ScreenTest(QStringLiteral("bars")) {}

  private:
    QQuickItem *stack() const { return ui->item(QStringLiteral("navigator")); }
    int depth() const { return stack()->property("depth").toInt(); }

  private slots:
    // Order matters: the owner account is registered with the running server, and the app opens
    // only after both. A failure here makes Qt Test skip the other slots.
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        QVERIFY2(openApp(), qPrintable(failure));
    }

    void splashThenSignInScreen() {
        // Not retried: the splash has to be up as soon as the first slot runs, before the event
        // loop gets a chance to replace it.
        QVERIFY(ui->isShown(QStringLiteral("splashScreen")));
        QVERIFY(ui->showsText(QStringLiteral("Zelka Ridad")));
        QVERIFY(ui->showsText(QStringLiteral("ZE")));
        ui->grab(QStringLiteral("splash"));
        // No stored session: the sign-in screen replaces the splash, at once
        // (no cross-fade while both pages are in the window).
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        // Checked without a retry, because a cross-fade would still hold the stack busy at this
        // point. Depth 1 then shows that the splash was replaced and not left underneath.
        QVERIFY(!stack()->property("busy").toBool());
        QVERIFY(!ui->isShown(QStringLiteral("splashScreen")));
        QCOMPARE(depth(), 1);
    }

    void wrongPasswordShowsTheBackEndsMessage() {
        // The email typed here stays in its field; the next slot clears and retypes only the
        // password.
        ui->type(QStringLiteral("loginField"), ownerEmail);
        ui->type(QStringLiteral("passwordField"), QStringLiteral("pas-le-bon"));
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Identifiants Zelka incorrects")));
        QVERIFY(ui->isShown(QStringLiteral("loginScreen")));
    }

    void signingInOpensTheMainScreen() {
        ui->clear(QStringLiteral("passwordField"));
        ui->type(QStringLiteral("passwordField"), kPassword);
        ui->grabWidthsAndThemes(QStringLiteral("login"), QStringLiteral("filled"));
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Accueil")));
        QCOMPARE(depth(), 1);
        QVERIFY(secrets->values.value(QStringLiteral("access_token")).size() > 10);
        QVERIFY(!Preferences::instance().account().isEmpty());
        // The point-of-sale session is retried because it may connect after the main screen is
        // already showing.
        QTRY_VERIFY(PosSessions::instance()->connecte());
        ui->grab(QStringLiteral("main-1280"));
    }

    void barsFollowOfflineAndImpersonation() {
        auto *container = ProviderContainer::current();
        network->setTypes({QStringLiteral("none")});
        QTRY_VERIFY(ui->isShown(QStringLiteral("offlineWrapBar")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("offlineBanner")));
        QVERIFY(!ui->isShown(QStringLiteral("impersonationBar")));

        // The name is set while the network is still down, so both bars are on screen together and
        // their order can be compared. A smaller scene y means higher in the window.
        container->notifier<ImpersonationNotifier>()->setName(QStringLiteral("Kouamé Yao"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("impersonationBar")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Vous voyez comme Kouamé Yao")));
        // Red above amber.
        QTRY_VERIFY(ui->found(QStringLiteral("impersonationBar"))->mapToScene({0, 0}).y() <
                    ui->found(QStringLiteral("offlineWrapBar"))->mapToScene({0, 0}).y());
        ui->grabWidthsAndThemes(QStringLiteral("bars"), QStringLiteral("offline-impersonation"));

        // Clears the name and restores the network, so the next slot starts from neither state.
        container->notifier<ImpersonationNotifier>()->setName(QString());
        network->setTypes({QStringLiteral("wifi")});
        QTRY_VERIFY(!ui->isShown(QStringLiteral("offlineWrapBar")));
    }

    void pendingWritesShowAndGoOutWhenBackOnline() {
        auto *queue = ProviderContainer::current()->notifier<OfflineQueue>();
        network->setTypes({QStringLiteral("none")});
        // The offline banner has come: from here on the screen's top bar
        // stays where it is while the queue grows and empties.
        QTRY_VERIFY(ui->isShown(QStringLiteral("offlineWrapBar")));
        QQuickItem *stack = ui->item(QStringLiteral("destinationStack"));
        QVERIFY(stack);
        // The position read next is the reference for an equality check further down. Taken in
        // mid-slide, it would differ from the settled one and fail that check.
        QTest::qWait(400); // the banner's own slide
        const qreal top = stack->mapToScene({0, 0}).y();
        // With the network off the write is kept in the queue, which is the single action counted
        // by the bar's text below.
        await(queue->sendOrQueue(QStringLiteral("/vovad/reservations"), {{"client", "Adjoua"}},
                                 QStringLiteral("reservation"), QStringLiteral("Adjoua")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("pendingSyncBar")));
        // Laid out where it goes, under the screens, which have not moved.
        QQuickItem *bar = ui->item(QStringLiteral("pendingSyncBar"));
        QTRY_VERIFY(bar->mapToScene({0, 0}).y() > top);
        QCOMPARE(stack->mapToScene({0, 0}).y(), top);
        QTRY_VERIFY(ui->showsText(QStringLiteral("1 action(s) en attente de réseau")));
        ui->click(QStringLiteral("pendingSyncArea"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Hors-ligne : synchronisation au retour du réseau.")));
        ui->grab(QStringLiteral("pending-offline"));

        network->setTypes({QStringLiteral("wifi")}); // the main screen replays by itself
        QTRY_COMPARE(queue->count(), 0);
        QTRY_VERIFY(!ui->isShown(QStringLiteral("pendingSyncBar")));
    }

    void themeSwitchRepaintsInLight() {
        auto *theme = ProviderContainer::current()->notifier<ThemeModeNotifier>();
        theme->setDark(false);
        QTest::qWait(300); // let the 200 ms colour fade end before the picture
        ui->grab(QStringLiteral("main-1280-light"));
        // Retried so that the stored preference may be written after the switch. Dark is then
        // restored for the slots that follow.
        QTRY_COMPARE(prefs->stored(QStringLiteral("app_theme_dark")), QVariant(false));
        theme->setDark(true);
    }

    // While the stack moves pages it keeps every press for itself: the page
    // coming in draws none of its controls until it takes taps (a tap on
    // "Boisson" during the push was lost, and the next one hit the grid).
    // Then they show, and the first tap reaches them.
    void aPageShowsNoControlBeforeItTakesTaps_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("push") << "push";
        QTest::newRow("replace") << "replace";
        QTest::newRow("pop") << "pop";
    }

    void aPageShowsNoControlBeforeItTakesTaps() {
        QFETCH(QString, how);
        Navigator *navigator = Navigator::instance();
        const auto still = [this] { return !stack()->property("busy").toBool(); };
        const auto pushPage = [&](const QString &title) {
            navigator->push(QStringLiteral("PlaceholderPage"), {{"title", title}});
            QTRY_VERIFY(still());
        };
        // Gives each case the pages it needs above the main screen. From depth 1, push adds none,
        // replace adds one so that a page remains to go back from, and pop adds two so that the
        // page uncovered is itself a placeholder with a back button.
        if (how != u"push")
            pushPage(QStringLiteral("Dessous"));
        if (how == u"pop")
            pushPage(QStringLiteral("Dessus"));
        const int depthBefore = depth();

        // Each frame drawn while the stack is busy: is a control of the page
        // coming in on it?
        int busyFrames = 0;
        QStringList drawn;
        // afterAnimating is emitted on the GUI thread before the scene is synchronised for
        // rendering, so items can be read directly here. The handler writes to locals of this
        // function and must not outlive them.
        const auto watch = connect(view.get(), &QQuickWindow::afterAnimating, this, [&] {
            if (still())
                return;
            ++busyFrames;
            auto *page = stack()->property("currentItem").value<QQuickItem *>();
            for (QQuickItem *control : page ? page->findChildren<QQuickItem *>(QStringLiteral("backButton"))
                                            : QList<QQuickItem *>()) {
                // isVisible() already accounts for hidden parents, but opacity() is only the
                // item's own value. A button at opacity 1 inside a page at opacity 0 is not drawn,
                // so the whole parent chain is walked.
                bool seen = control->isVisible();
                for (QQuickItem *i = control; seen && i; i = i->parentItem())
                    seen = i->opacity() > 0;
                if (seen)
                    drawn.append(QStringLiteral("frame %1").arg(busyFrames));
            }
        });
        if (how == u"push")
            navigator->push(QStringLiteral("PlaceholderPage"), {{"title", "Nouvelle"}});
        else if (how == u"replace")
            navigator->replace(QStringLiteral("PlaceholderPage"), {{"title", "Nouvelle"}});
        else
            navigator->pop();
        QTRY_VERIFY(still());
        // Stops the watch before the tap below sets the stack moving again, so those frames are
        // not counted.
        disconnect(watch);
        // Without a busy frame the next check would pass having observed nothing.
        QVERIFY2(busyFrames > 0, "no frame was drawn while the page came in");
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("the back arrow showed before it took taps: ") +
                                             drawn.join(QStringLiteral(", "))));
        // From a main screen at depth 1: push goes 1 to 2, replace stays at 2, pop goes 3 to 2.
        QCOMPARE(depth(), how == u"push" ? depthBefore + 1 : how == u"pop" ? depthBefore - 1 : depthBefore);

        // In place, it takes the first tap.
        QTRY_VERIFY(ui->isShown(QStringLiteral("backButton")));
        // A real mouse event sent through the window, at a point 20 by 20 inside the button, so it
        // also proves the stack no longer holds the press.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          ui->found("backButton")->mapToScene(QPointF(20, 20)).toPoint());
        // The tap goes back one page from the depth just checked. All three cases land on 1: push
        // 1 - 0, replace 2 - 1, pop 3 - 2.
        QTRY_COMPARE(depth(), how == u"pop" ? depthBefore - 2 : depthBefore - (how == u"push" ? 0 : 1));
        QTRY_VERIFY(still());
        while (depth() > 1) {
            navigator->pop();
            QTRY_VERIFY(still());
        }
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
    }

    void narrowWindow() {
        // The window keeps this width, so the sign-in picture in the next slot is also taken at
        // 400.
        view->resize(400, 800);
        QTest::qWait(50);
        ui->grab(QStringLiteral("main-400"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Accueil")));
    }

    void refusedRenewalEndsTheSessionEverywhere() {
        // Set to true first, so that finding it false afterwards proves the end of the session
        // cleared it.
        PosSessions::instance()->setConnecte(true);
        // Overwrites the tokens from the sign-in with two strings the back end never issued, so
        // neither the request nor a renewal can succeed.
        await(TokenStorage::save(QStringLiteral("périmé"), QStringLiteral("inconnu")));
        ApiClient *api = ProviderContainer::current()->notifier<ApiClient>();
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api->get(QStringLiteral("/auth/me"))));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        QTRY_COMPARE(depth(), 1);
        QVERIFY(!PosSessions::instance()->connecte());
        QVERIFY(secrets->values.isEmpty());
        // The user is told why, in French.
        QTRY_VERIFY(ui->showsText(QStringLiteral("Votre session a expiré. Veuillez vous reconnecter.")));
        ui->grab(QStringLiteral("login-400"));
        // What the old screens left running sends nothing more.
        server.reset();
        // Both calls must throw and the server must record no request, so they are refused before
        // reaching the network. The second uses a newly built client, showing that the refusal is
        // not tied to the container's instance.
        QVERIFY_THROWS_EXCEPTION(ApiException, await(api->get(QStringLiteral("/vovad/espaces"))));
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 await(ApiClient().post(QStringLiteral("/notifications/device-token"),
                                                        QJsonObject{{"token", "t"}})));
        QVERIFY(server.requests().isEmpty());
    }
};

// The Q_OBJECT class is declared in a .cpp, so moc's output has to be included here, after the
// class, for its slots to be found and linked.
QTEST_MAIN(AppScreensTest)
#include "tst_app_screens.moc"
