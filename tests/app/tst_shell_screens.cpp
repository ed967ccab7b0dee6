#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/navigation/destinations.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"
#include "features/booking_alert/data/booking_alert.h"
#include "fake_plugins.h"
#include "features/pos/data/pos_storage.h"
#include "kit_looks.h"
#include "late_frames.h"
#include "scripted_plugin.h"
#include "screen_test.h"
#include "test_server.h"

// The ways in and the main frame, driven like a user would drive them.
class ShellScreensTest : public ScreenTest {
    Q_OBJECT
  public:
    ShellScreensTest() : ScreenTest(QStringLiteral("shell")) {}

  private:
    int depth() const { return ui->found(QStringLiteral("navigator"))->property("depth").toInt(); }

    void signOutToLogin() {
        await(TokenStorage::clear());
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        // The stack takes no taps until the sign-in page has finished coming in.
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
    }

    // The destinations shown, in screen order (top to bottom, left to right).
    QStringList navLabels(const QString &prefix) const {
        QList<std::pair<qreal, QString>> shown;
        for (const QString &label : {"Accueil", "Caisse", "Réservations", "Espaces", "Plus", "Contrôle",
                                     "Profil", "Commande", "Finance", "Terrain"})
            if (ui->isShown(prefix + label)) {
                const QPointF at = ui->found(prefix + label)->mapToScene(QPointF(0, 0));
                shown.append({at.y() * 10000 + at.x(), label});
            }
        std::sort(shown.begin(), shown.end());
        QStringList out;
        for (const auto &s : shown)
            out.append(s.second);
        return out;
    }

    // The colours the window shows now, part way through a theme's fade or not.
    QColor shownTextColour() const {
        const int type = qmlTypeId("Zelka.App", 1, 0, "AppColors");
        return view->engine()->singletonInstance<QObject *>(type)->property("textPrimary").value<QColor>();
    }
    // The theme switched and its fade played out.
    void switchTheme(bool dark) {
        AppColors::setIsDark(dark);
        QTRY_COMPARE(shownTextColour(), AppColors::textPrimary());
    }

  private slots:
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(failure));
        QVERIFY2(registerOwner(), qPrintable(failure));
        QVERIFY2(openApp(QStringLiteral("loginScreen")), qPrintable(failure));
    }

    // Every function starts on the sign-in screen or, once signed in, the
    // main screen, with no page above it, no sheet open and the window
    // wide, however the one before ended.
    void init() {
        const bool signedIn = ui->item(QStringLiteral("mainScreen")) != nullptr;
        QVERIFY2(backTo(signedIn ? QStringLiteral("mainScreen") : QStringLiteral("loginScreen")),
                 qPrintable(failure));
    }

    void signInLayoutsFollowTheWidth() {
        QTRY_VERIFY(ui->showsText(QStringLiteral("Bon retour")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Se connecter")));
        ui->grab(QStringLiteral("login-wide-1280"));
        ui->type(QStringLiteral("loginField"), QStringLiteral("awa"));
        view->resize(400, 800);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Se connecter avec Zelka")));
        // What was typed survives the change of layout.
        QCOMPARE(ui->found(QStringLiteral("loginField"))->property("text").toString(), QStringLiteral("awa"));
        ui->clear(QStringLiteral("loginField"));
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Renseignez votre email ou nom d'utilisateur")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Mot de passe requis")));
        ui->grab(QStringLiteral("login-narrow-400"));
        // Checked only on submission: typing leaves the message until then.
        ui->type(QStringLiteral("loginField"), QStringLiteral("a"));
        QVERIFY(ui->showsText(QStringLiteral("Renseignez votre email ou nom d'utilisateur")));
        ui->clear(QStringLiteral("loginField"));
        view->resize(1280, 800);
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Entrez votre identifiant")));
    }

    void legalPagesAreNumbered() {
        ui->click(QStringLiteral("termsLink"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("termsScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("1. Objet")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("10. Contact")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Dernière mise à jour : juillet 2026")));
        ui->grab(QStringLiteral("terms"));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
        ui->click(QStringLiteral("privacyLink"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("privacyPolicyScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("4. Partage des données")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("loginScreen")));
    }

    void ownerSignsInAndSeesTheSideBar() {
        ui->type(QStringLiteral("loginField"), ownerEmail);
        ui->type(QStringLiteral("passwordField"), kPassword);
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        // Laid out on a frame after the frame shows.
        QTRY_COMPARE(navLabels(QStringLiteral("side_")),
                     (QStringList{"Accueil", "Caisse", "Réservations", "Espaces"}));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hub_Finance")));
        ui->grab(QStringLiteral("main-wide-dark"));

        // A hub item opens in the right pane; no destination stays selected.
        // Its screen is built once, not once for its name and again for its
        // properties.
        QSignalSpy built(ui->item(QStringLiteral("hubPane")), SIGNAL(loaded()));
        ui->click(QStringLiteral("hub_Finance"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubPane")));
        QTRY_COMPARE(built.size(), 1);
        QTRY_VERIFY(ui->isShown(QStringLiteral("financeScreen")));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Finance")));
        // The side bar is the way out of a destination: no back arrow that leads nowhere.
        QVERIFY(!ui->isShown(QStringLiteral("backButton")));
        ui->click(QStringLiteral("side_Espaces"));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("hubPane")));
        QCOMPARE(ProviderContainer::current()->notifier<MainTabNotifier>()->index(), 3);

        AppColors::setIsDark(false);
        QTest::qWait(300);
        ui->grab(QStringLiteral("main-wide-light"));
        AppColors::setIsDark(true);
        QTest::qWait(300); // the colours fade back
    }

    // A hub screen open beside the side bar stays shown when the window
    // narrows: it becomes a page, left by its back arrow.
    void narrowingKeepsTheHubScreenShown() {
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        ui->click(QStringLiteral("hub_Finance"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubPane")));
        view->resize(400, 800);
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(ui->isShown(QStringLiteral("financeScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("monthTitle")));
        // The month is the page's title: the hub item's name is not written under it.
        QCOMPARE(ui->found(QStringLiteral("financeScreen"))->property("title").toString(), QString());
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        ui->click(QStringLiteral("backButton"));
        QTRY_COMPARE(depth(), 1);
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        QVERIFY(!ui->isShown(QStringLiteral("hubPane")));
    }

    // A page opened over the main screen (a form from the hub screen) stays
    // on top when the window narrows; the hub screen comes back as a page
    // when the user leaves that page.
    void narrowingUnderAnOpenPageKeepsThatPageOnTop() {
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        ui->click(QStringLiteral("hub_Finance"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubPane")));
        Navigator::instance()->push(QStringLiteral("TermsScreen"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("termsScreen")));
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        view->resize(400, 800);
        QTest::qWait(100);
        QCOMPARE(depth(), 2);
        QVERIFY(ui->isShown(QStringLiteral("termsScreen")));
        ui->click(QStringLiteral("backButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("financeScreen")));
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        ui->click(QStringLiteral("backButton"));
        QTRY_COMPARE(depth(), 1);
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        QVERIFY(!ui->isShown(QStringLiteral("hubPane")));
    }

    void narrowWindowUsesTheBottomBarAndThePlusHub() {
        view->resize(899, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bottomNavBar")));
        QTRY_VERIFY(!ui->isShown(QStringLiteral("sideNav")));
        QTRY_COMPARE(navLabels(QStringLiteral("nav_")),
                     (QStringList{"Accueil", "Caisse", "Réservations", "Espaces", "Plus"}));
        ui->click(QStringLiteral("nav_Plus"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("plusHubScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubCard_Reçu")));
        ui->grab(QStringLiteral("plus-hub-899"));
        {
            // The bottom bar and the hub's cards, as a screen reader finds them.
            const QStringList faults = readerFaults();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        }
        ui->click(QStringLiteral("hubCard_Reçu"));
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(ui->showsText(QStringLiteral("Reçu")));
        ui->click(QStringLiteral("backButton"));
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(ui->isShown(QStringLiteral("plusHubScreen")));
        view->resize(400, 800);
        QTest::qWait(50);
        ui->grab(QStringLiteral("main-narrow-400"));
        view->resize(1280, 800);
    }

    // On a narrow window the hub's cards wrap their titles and subtitles and
    // grow to hold them: none is cut short or runs out of its card.
    void plusHubCardsShowTheirTextsWhole_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("400 px") << 400;
        QTest::newRow("360 px") << 360;
    }
    void plusHubCardsShowTheirTextsWhole() {
        QFETCH(int, width);
        view->resize(width, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bottomNavBar")));
        ui->click(QStringLiteral("nav_Plus"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("plusHubScreen")));
        QTRY_VERIFY(ui->isShown(QStringLiteral("hubCard_Processus commerciaux")));
        QVERIFY(ui->isShown(QStringLiteral("hubCard_Ventes additionnelles")));
        // The first text cut short or out of its card, if any.
        const auto firstCut = [this]() -> QString {
            QList<QQuickItem *> cards;
            std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
                if (item->objectName().startsWith(QStringLiteral("hubCard_")) && item->isVisible())
                    cards.append(item);
                for (QQuickItem *child : item->childItems())
                    collect(child);
            };
            collect(ui->item(QStringLiteral("plusHubScreen")));
            if (cards.size() < 10)
                return QStringLiteral("only %1 cards").arg(cards.size());
            for (QQuickItem *card : cards)
                for (const char *part : {"hubCardTitle", "hubCardSubtitle"})
                    if (!KitLooks::showsWhole(ui->anyItem(QString::fromLatin1(part), card), card))
                        return card->objectName() + u' ' + QString::fromLatin1(part);
            return QString();
        };
        QTRY_COMPARE(firstCut(), QString());
        // Pictures from the top, where the commercial section is.
        for (QQuickItem *p = ui->item(QStringLiteral("hubCard_Processus commerciaux")); p;
             p = p->parentItem())
            if (p->inherits("QQuickFlickable"))
                p->setProperty("contentY", 0);
        for (bool dark : {true, false}) {
            AppColors::setIsDark(dark);
            QTest::qWait(200);
            ui->grab(QStringLiteral("plus-hub-%1-%2").arg(width).arg(dark ? "dark" : "light"));
        }
        AppColors::setIsDark(true);
        view->resize(1280, 800);
    }

    // A pushed page, whether this version has it yet or not: every way back
    // leaves it, on a narrow window as on a wide one.
    void placeholdersAreLeftByEveryWayBack_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("page");
        QTest::newRow("hub card, back arrow") << "Plus" << "hubCard_Finance" << "button" << "financeScreen";
        QTest::newRow("hub card, Escape") << "Plus" << "hubCard_Finance" << "escape" << "financeScreen";
        QTest::newRow("avatar, Alt+Left") << "Accueil" << "profileButton" << "altLeft" << "profileScreen";
        QTest::newRow("avatar, mouse back button") << "Accueil" << "profileButton" << "mouse" << "profileScreen";
    }

    void placeholdersAreLeftByEveryWayBack() {
        QFETCH(QString, destination);
        QFETCH(QString, opener);
        QFETCH(QString, way);
        QFETCH(QString, page);
        view->resize(400, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("bottomNavBar")));
        ui->click(QStringLiteral("nav_") + destination);
        // The home screen rebuilds with the layout and loads again first.
        QTRY_VERIFY2_WITH_TIMEOUT(ui->isShown(opener), qPrintable(ui->visibleTexts().join(" | ")), 15000);
        ui->click(opener);
        QTRY_COMPARE(depth(), 2);
        QTRY_VERIFY(ui->isShown(page));
        QTRY_VERIFY(ui->isShown(QStringLiteral("backButton")));
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        ui->grab(QStringLiteral("placeholder-400"));

        if (way == QLatin1String("button"))
            ui->click(QStringLiteral("backButton"));
        else if (way == QLatin1String("escape"))
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else if (way == QLatin1String("altLeft"))
            QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(view.get(), Qt::BackButton, Qt::NoModifier, QPoint(200, 400));
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(ui->isShown(opener));

        // With nothing left to go back to, the same way does nothing.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTest::mouseClick(view.get(), Qt::BackButton, Qt::NoModifier, QPoint(200, 400));
        QTest::qWait(50);
        QCOMPARE(depth(), 1);
        QVERIFY(ui->isShown(QStringLiteral("mainScreen")));
        view->resize(1280, 800);
    }

    // The booking alert answered from the desktop's notification after
    // another page was opened over it (a second notification's reservation
    // or dispute): the alert's own page goes, not the one on top, which stays
    // and is left by its back arrow straight to the page under the alert.
    void bookingAlertAnsweredUnderAnotherPage_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("opened");
        QTest::newRow("Voir la demande") << "open" << 1;
        QTest::newRow("Plus tard") << "later" << 0;
    }

    void bookingAlertAnsweredUnderAnotherPage() {
        QFETCH(QString, action);
        ScriptedPlugin *desktop = ScriptedPlugin::install(BookingAlert::kChannel);
        desktop->answers[QStringLiteral("isAvailable")] = true;
        desktop->answers[QStringLiteral("show")] = 1;
        BookingAlert *alert = BookingAlert::instance();
        auto opened = std::make_shared<int>(0);
        alert->present(QStringLiteral("Nouvelle demande de réservation"), QStringLiteral("Mariage, 200 invités"),
                       [opened] { ++*opened; });
        QTRY_VERIFY(ui->isShown(QStringLiteral("bookingAlertScreen")));
        QTRY_VERIFY(alert->desktopNotified());
        Navigator::instance()->push(QStringLiteral("LitigeAbsent"), {{QStringLiteral("title"), "Litige"}});
        QTRY_VERIFY(ui->isShown(QStringLiteral("placeholderPage")));
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        QCOMPARE(depth(), 3);

        desktop->emitEvent(QStringLiteral("action"),
                           QVariantMap{{"id", BookingAlert::kNotificationId}, {"actionKey", action}});
        QTRY_VERIFY(!alert->showing());
        QTEST(*opened, "opened");
        QTest::qWait(50);
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        QVERIFY(ui->isShown(QStringLiteral("placeholderPage")));
        QVERIFY(!ui->isShown(QStringLiteral("bookingAlertScreen")));

        ui->click(QStringLiteral("backButton"));
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        QTRY_VERIFY(!ui->item(QStringLiteral("bookingAlertScreen")));
        QTRY_VERIFY(!ui->item(QStringLiteral("placeholderPage")));
    }

    // A page with tabs: once a tab was clicked (the tab bar then holds the
    // keyboard), Alt+Left still leaves the page, not the tab.
    void pagesWithTabsAreLeftByAltLeft_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("idKey");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("reservation") << "ReservationDetailScreen"
                                     << "reservationDetailScreen"
                                     << "reservationId" << QStringList{"tab_Paiements", "tab_Personnel"};
        QTest::newRow("space") << "EspaceDetailScreen"
                               << "espaceDetailScreen"
                               << "espaceId" << QStringList{"tab_Tarifs", "tab_Calendrier"};
    }

    void pagesWithTabsAreLeftByAltLeft() {
        QFETCH(QString, screen);
        QFETCH(QString, page);
        QFETCH(QString, idKey);
        QFETCH(QStringList, tabs);
        const QString espaceId = addSpace();
        QVERIFY2(!espaceId.isEmpty(), qPrintable(failure));
        const auto reservation = server.call("POST", "/vovad/reservations",
                                             QJsonObject{{"espaceId", espaceId},
                                                         {"clientNom", "Awa Koné"},
                                                         {"dateDebut", "2026-12-19T18:30:00.000Z"},
                                                         {"dateFin", "2026-12-20T02:00:00.000Z"},
                                                         {"montantTotal", 350000}},
                                             token);
        QCOMPARE(reservation.status, 201);
        const QString reservationId = reservation.body.toObject().value("id").toString();
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
        QTRY_COMPARE(depth(), 1);
        Navigator::instance()->push(screen, {{idKey, idKey == u"espaceId" ? espaceId : reservationId}});
        QTRY_VERIFY(ui->isShown(page));
        QTRY_VERIFY(!ui->found(QStringLiteral("navigator"))->property("busy").toBool());
        for (const QString &tab : tabs) {
            QTRY_VERIFY(ui->isShown(tab));
            ui->click(tab);
        }
        QTRY_VERIFY(ui->found(tabs.last())->property("checked").toBool());
        QTest::keyClick(view.get(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(depth(), 1);
        QTRY_VERIFY(ui->isShown(QStringLiteral("mainScreen")));
    }

    // Sales left waiting for finance at a sign-out go at the next sign-in,
    // with no register opened.
    void salesLeftAtASignOutGoAtTheNextSignIn() {
        await(Preferences::instance().setBool(QStringLiteral("pos_sync_historique_migre"), true));
        Vente sale;
        sale.id = QStringLiteral("9000000000077");
        sale.caisseId = QStringLiteral("default");
        sale.lignes = {LigneVente{QStringLiteral("Bière"), CategorieProduit::boisson, 1500, 2, {}}};
        sale.total = sale.totalBrut = 3000;
        sale.createdAt = QDateTime::currentDateTime();
        await(ajouterVente(sale.caisseId, sale));
        signOutToLogin();
        server.reset();

        ui->type(QStringLiteral("loginField"), ownerEmail);
        ui->type(QStringLiteral("passwordField"), kPassword);
        ui->click(QStringLiteral("signInButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), 10000);
        const auto posted = [this, &sale] {
            for (const QJsonObject &body : server.requestBodies("POST", "/vovad/finance/transactions"))
                if (body.value("reference").toString() == sale.id)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(posted(), 15000);
        QVERIFY(!ui->isShown(QStringLiteral("posScreen")));
    }

    // A theme switch makes anew, at every step of its fade, what a screen
    // repeats with the colours or the whole screen in its model; the window
    // resized before the next frame lays each of them out at once.
    void themeSwitchThenResizeBeforeTheNextFrame_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("marker");
        QTest::newRow("finance summary") << "FinanceScreen" << "" << "stat_net";
        QTest::newRow("new transaction") << "FinanceScreen" << "addTransactionButton" << "type_ENTREE";
        QTest::newRow("profile sections and team") << "ProfileScreen" << "" << "section_Mon compte";
        QTest::newRow("options summary") << "OptionsCatalogueScreen" << "" << "resumeCatalogue";
    }
    void themeSwitchThenResizeBeforeTheNextFrame() {
        QFETCH(QString, screen);
        QFETCH(QString, opener);
        QFETCH(QString, marker);
        Navigator::instance()->push(screen, {{"title", screen}});
        QTRY_COMPARE(depth(), 2);
        if (!opener.isEmpty()) {
            QTRY_VERIFY(ui->isShown(opener));
            ui->click(opener);
        }
        QTRY_VERIFY(shown(marker));
        {
            LateFrames late(view.get());
            switchTheme(false);
            view->resize(400, 800);
            QTRY_COMPARE(view->rootObject()->width(), 400.0);
        }
        QTRY_VERIFY(shown(marker));
        switchTheme(true);
        view->resize(1280, 800);
        if (!opener.isEmpty()) {
            QTest::keyClick(view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!shown(marker));
        }
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QTRY_COMPARE(depth(), 1);
    }

    // A new account opens on its own main screen, whatever the one signed
    // out before had left open.
    void registeringOpensTheOwnersMainScreen() {
        view->resize(1280, 800);
        QTRY_VERIFY(ui->isShown(QStringLiteral("sideNav")));
        ui->click(QStringLiteral("hub_Profil"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("profileScreen")));
        signOutToLogin();
        ui->click(QStringLiteral("registerButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("registerScreen")));
        ui->click(QStringLiteral("createAccountButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Requis")));
        ui->type(QStringLiteral("firstNameField"), QStringLiteral("Aya"));
        ui->type(QStringLiteral("emailField"),
                 QStringLiteral("aya%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch()));
        ui->type(QStringLiteral("registerPasswordField"), QStringLiteral("secret"));
        ui->click(QStringLiteral("createAccountButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Veuillez choisir votre métier.")));
        ui->click(QStringLiteral("sector_maquis"));
        ui->click(QStringLiteral("termsBox"));
        ui->grab(QStringLiteral("register"));
        ui->click(QStringLiteral("createAccountButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), 10000);
        QTRY_COMPARE(depth(), 1);
        QTRY_COMPARE(navLabels(QStringLiteral("side_")),
                     (QStringList{"Accueil", "Caisse", "Réservations", "Espaces"}));
        QTRY_VERIFY(ui->isShown(QStringLiteral("dashboardScreen")));
        QVERIFY(!ui->isShown(QStringLiteral("profileScreen")));
        QVERIFY(!ui->isShown(QStringLiteral("hubPane")));
    }

    void joiningATeamShowsTheRolesDestinations() {
        const QString ownerToken = server.signIn(ownerEmail, kPassword);
        const QString code = server
                                 .call("POST", QStringLiteral("/vovad/equipe/invitations"),
                                       {{"nom", "Issa"}, {"role", "comptable"}}, ownerToken)
                                 .body.toObject()
                                 .value("code")
                                 .toString();
        QVERIFY(!code.isEmpty());
        signOutToLogin();
        ui->click(QStringLiteral("inviteButton"));
        QTRY_VERIFY(ui->isShown(QStringLiteral("invitationScreen")));
        ui->type(QStringLiteral("codeField"), QStringLiteral("zel-"));
        QCOMPARE(ui->found(QStringLiteral("codeField"))->property("text").toString(), QStringLiteral("ZEL-"));
        ui->click(QStringLiteral("joinButton"));
        QTRY_VERIFY(ui->showsText(QStringLiteral("Format invalide — attendu : ZEL-XXXX")));
        ui->clear(QStringLiteral("codeField"));
        ui->type(QStringLiteral("codeField"), code.toLower() + QStringLiteral("XYZ"));
        QCOMPARE(ui->found(QStringLiteral("codeField"))->property("text").toString(), code);
        ui->grab(QStringLiteral("invitation"));
        ui->click(QStringLiteral("joinButton"));
        QTRY_VERIFY_WITH_TIMEOUT(ui->isShown(QStringLiteral("mainScreen")), 10000);
        QTRY_COMPARE(navLabels(QStringLiteral("side_")), (QStringList{"Finance", "Profil"}));
        ui->grab(QStringLiteral("main-comptable"));
    }
};

QTEST_MAIN(ShellScreensTest)
#include "tst_shell_screens.moc"
