/*
 * Table-driven checks of what the app offers a member: the tabs for a role and its module flags,
 * the sections of the hub, the tab chosen by label, and the rights of event staff. Most tests pair
 * a `_data` function, which fills rows, with a slot of the same name that Qt Test runs once per
 * row. Flags and roles go straight into plain functions where possible. The stored-role tests
 * instead seed a fake preference store first, then let a provider or a loader read it. The last
 * pair drives a small visibility tracker and counts its signals.
 */
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/features/module_flags.h"
#include "core/navigation/back_in_view.h"
#include "core/navigation/destinations.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "fake_preferences.h"

namespace {
// Keeps the list's order, so comparing the result checks the position of each tab as well as its
// presence.
QStringList labels(const QList<Destination> &list) {
    QStringList out;
    for (const Destination &d : list)
        out.append(d.label);
    return out;
}

QStringList sectionTitles(const QList<HubSection> &sections) {
    QStringList out;
    for (const HubSection &s : sections)
        out.append(s.title);
    return out;
}

int itemCount(const QList<HubSection> &sections) {
    int n = 0;
    for (const HubSection &s : sections)
        n += int(s.items.size());
    return n;
}
} // namespace

// Which destinations, hub items and modules a member sees.
class NavigationTest : public QObject {
    Q_OBJECT
  private slots:
    void destinationsByRoleAndFlags_data() {
        QTest::addColumn<QString>("role"); // "" = owner
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<QStringList>("expected");

        // An invalid QVariant means the flags have not arrived yet, while the empty map below
        // means they arrived with nothing switched off. Both give the owner the full set of tabs.
        const QVariant loading;
        const QVariant allOn = QVariantMap{};
        const QVariant noCaisse = QVariantMap{{"caisse", false}};
        const QVariant noBoth = QVariantMap{{"caisse", false}, {"reservations", false}};
        const QStringList owner{"Accueil", "Caisse", "Réservations", "Espaces", "Plus"};

        QTest::newRow("owner, flags loading") << "" << loading << owner;
        QTest::newRow("owner, all on") << "" << allOn << owner;
        QTest::newRow("owner, caisse off")
            << "" << noCaisse << QStringList{"Accueil", "Réservations", "Espaces", "Plus"};
        QTest::newRow("owner, both off") << "" << noBoth << QStringList{"Accueil", "Espaces", "Plus"};
        QTest::newRow("gerant, caisse off")
            << "gerant" << noCaisse << QStringList{"Accueil", "Réservations", "Espaces", "Plus"};
        QTest::newRow("manager") << "manager" << allOn << owner;
        QTest::newRow("securite") << "securite" << noBoth << QStringList{"Contrôle", "Profil"};
        // A flag that is off does not remove a tab from every role: the cashier keeps "Caisse"
        // here, and the receptionist below keeps "Réservations", though the owner and the gerant
        // lose theirs.
        QTest::newRow("caissier, caisse off") << "caissier" << noCaisse << QStringList{"Caisse", "Profil"};
        QTest::newRow("serveur") << "serveur" << allOn << QStringList{"Caisse", "Commande", "Profil"};
        QTest::newRow("comptable") << "comptable" << allOn << QStringList{"Finance", "Profil"};
        QTest::newRow("receptionniste, reservations off")
            << "receptionniste" << noBoth << QStringList{"Réservations", "Contrôle", "Profil"};
        QTest::newRow("technicien") << "technicien" << allOn << QStringList{"Espaces", "Terrain", "Profil"};
    }

    void destinationsByRoleAndFlags() {
        QFETCH(QString, role);
        QFETCH(QVariant, flags);
        QFETCH(QStringList, expected);
        // The owner has no EmployeeRole, so an empty name becomes an empty optional rather than
        // some default role.
        const std::optional<EmployeeRole> r =
            role.isEmpty() ? std::nullopt : std::optional(Roles::fromName(role, EmployeeRole::caissier));
        QCOMPARE(labels(destinationsPour(r, flags)), expected);
    }

    void featureFlags_data() {
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << QVariant(QVariantMap{{"caisse", false}}) << "caisse" << false;
        QTest::newRow("others stay on") << QVariant(QVariantMap{{"caisse", false}}) << "devis" << true;
        // QVariant's own toBool() would turn the text "false" into false, so this row fails if the
        // flag is converted without checking its type first.
        QTest::newRow("text is not a boolean") << QVariant(QVariantMap{{"crm", "false"}}) << "crm" << true;
        QTest::newRow("loading") << QVariant() << "billetterie" << true;
        // A key missing from the map is on when it is a known module ("devis" above) and off when
        // it is not. An explicit true, as in the next row, turns even an unknown key on.
        QTest::newRow("unknown key") << QVariant(QVariantMap{}) << "autre" << false;
        QTest::newRow("unknown key set on") << QVariant(QVariantMap{{"autre", true}}) << "autre" << true;
    }

    void featureFlags() {
        QFETCH(QVariant, flags);
        QFETCH(QString, key);
        QFETCH(bool, on);
        QCOMPARE(featureOn(flags, key), on);
    }

    void plusHub_data() {
        QTest::addColumn<QVariant>("flags");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<int>("items");
        QTest::newRow("loading: all twelve")
            << QVariant() << QStringList{"Aide", "Commercial", "Gestion", "Documents", "Compte"} << 12;
        // The four modules take one item each, 12 - 4 = 8, and "Commercial" goes too, since a
        // section left without items is not listed. Without access control, 12 - 1 = 11 and every
        // section stays.
        QTest::newRow("no commercial module")
            << QVariant(QVariantMap{
                   {"crm", false}, {"devis", false}, {"ventesAdditionnelles", false}, {"billetterie", false}})
            << QStringList{"Aide", "Gestion", "Documents", "Compte"} << 8;
        QTest::newRow("no access control")
            << QVariant(QVariantMap{{"controleAcces", false}})
            << QStringList{"Aide", "Commercial", "Gestion", "Documents", "Compte"} << 11;
    }

    void plusHub() {
        QFETCH(QVariant, flags);
        QFETCH(QStringList, sections);
        QFETCH(int, items);
        const QList<HubSection> hub = plusHubSections(flags);
        QCOMPARE(sectionTitles(hub), sections);
        QCOMPARE(itemCount(hub), items);
        // The index comes from the expected titles, which is valid because the comparison above
        // has already matched them with the hub. Each row must list "Gestion": otherwise indexOf
        // gives -1 and at() asserts.
        const HubSection &gestion = hub.at(sections.indexOf("Gestion"));
        QCOMPARE(gestion.items.first().title, QStringLiteral("Finance"));
        QCOMPARE(gestion.items.at(1).title, QStringLiteral("Terrain"));
    }

    void selectDestinationByLabel_data() {
        QTest::addColumn<QString>("storedRole"); // "" = none stored
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("index"); // -1: nothing changes
        // Indexes count from 0 in the role's own tabs: Accueil 0, Caisse 1, Réservations 2 for the
        // owner, and Finance 0, Profil 1 for the comptable.
        QTest::newRow("owner") << ""
                               << "Réservations" << 2;
        QTest::newRow("comptable, profile") << "comptable"
                                            << "Profil" << 1;
        QTest::newRow("comptable has no home") << "comptable"
                                               << "Accueil" << -1;
        QTest::newRow("unknown stored role reads as caissier") << "patron"
                                                               << "Profil" << 1;
    }

    void selectDestinationByLabel() {
        QFETCH(QString, storedRole);
        QFETCH(QString, label);
        QFETCH(int, index);
        // The Preferences instance is shared by all rows, so the account is cleared before each
        // one seeds its role.
        Preferences::instance().setAccount(QString());
        FakePreferences *prefs = FakePreferences::install();
        if (!storedRole.isEmpty())
            prefs->seed(QStringLiteral("current_employee_role"), storedRole);
        ProviderContainer container;
        std::unique_ptr<ProviderWatch> role(container.watch(currentRoleProvider));
        // The role is read asynchronously; selecting before it has loaded would not test the
        // stored role.
        QTRY_VERIFY(!role->entry()->loading());
        // 7 lies beyond the longest list of tabs (five), so no selection can land on it, and
        // finding it afterwards proves that the index was left alone.
        container.notifier<MainTabNotifier>()->setIndex(7);
        selectDestination(&container, label);
        QCOMPARE(container.notifier<MainTabNotifier>()->index(), index < 0 ? 7 : index);
    }

    // The three loads share one store and each sees the latest seed: nothing stored gives no role,
    // a known name gives its role, and an unknown name falls back to caissier.
    void storedRoleDefaults() {
        Preferences::instance().setAccount(QString());
        FakePreferences *prefs = FakePreferences::install();
        QCOMPARE(await(loadCurrentRole()), std::optional<EmployeeRole>());
        prefs->seed(QStringLiteral("current_employee_role"), QStringLiteral("comptable"));
        QCOMPARE(await(loadCurrentRole()), std::optional(EmployeeRole::comptable));
        prefs->seed(QStringLiteral("current_employee_role"), QStringLiteral("patron"));
        QCOMPARE(await(loadCurrentRole()), std::optional(EmployeeRole::caissier));
    }

    void eventStaffRoles() {
        QCOMPARE(RolePermissions::fromString(QString()), RolePersonnel::agentTerrain);
        QCOMPARE(RolePermissions::labelOf(RolePermissions::fromString(QStringLiteral("chef"))),
                 QStringLiteral("Agent terrain"));
        // The value is read as ARGB: alpha FF (opaque), red 8B, green 5C, blue F6.
        QCOMPARE(RolePermissions::colorOf(RolePersonnel::manager), QColor::fromRgba(0xFF8B5CF6));
        QCOMPARE(RolePermissions::permissionsOf(RolePersonnel::reception).size(), 2);
        // The shield is followed by variation selector U+FE0F, which asks for the emoji form;
        // without it the strings differ.
        QCOMPARE(Roles::emoji(EmployeeRole::securite), QStringLiteral("\U0001F6E1\uFE0F"));
    }

    // When a screen reads again what it shows: each time it comes into view
    // after having been out of it, a first showing included when the screen
    // was built hidden (a destination other than the current one, whose
    // provider another screen read long before).
    void backInView_data() {
        QTest::addColumn<QList<bool>>("visibilities");
        QTest::addColumn<int>("readsAgain");
        QTest::newRow("built on view") << QList<bool>{true} << 0;
        QTest::newRow("built on view, away and back") << QList<bool>{true, false, true} << 1;
        QTest::newRow("built hidden, then shown") << QList<bool>{false, true} << 1;
        QTest::newRow("built hidden, shown twice") << QList<bool>{false, true, false, true} << 2;
        // Only the last call counts: the second true and the second false change nothing, and the
        // final true follows a hidden state.
        QTest::newRow("told twice the same") << QList<bool>{true, true, false, false, true} << 1;
    }
    // A new view told true at once stays silent, but one told false first signals on the next
    // true, so "never told" must not be treated as hidden.
    void backInView() {
        QFETCH(QList<bool>, visibilities);
        QFETCH(int, readsAgain);
        BackInView view;
        // The spy is attached before the first setShown, so a signal sent by that very call would
        // be counted too.
        QSignalSpy cameBack(&view, &BackInView::cameBack);
        for (bool shown : visibilities)
            view.setShown(shown);
        QCOMPARE(cameBack.size(), readsAgain);
        QCOMPARE(view.shown(), visibilities.last());
    }
};

// Runs on a QCoreApplication, without a display; its event loop still serves the awaited loads and
// the QTRY checks.
QTEST_GUILESS_MAIN(NavigationTest)
#include "tst_navigation.moc"
