// How long each stored key lives, and what signing out keeps: the session's
// keys go, the device's and the account's stay, and so does any key nobody
// declared.
#include <QFile>
#include <QJsonObject>
#include <QTest>

#include "await.h"
#include "core/api/token_storage.h"
#include "core/session/session.h"
#include "core/storage/device_record_list.h"
#include "core/storage/key_lifetimes.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"

// Checks the lifetimes given to stored keys, first as answers of the registry, then by their
// effect on a store. The lookup rules are tried on keys declared in this file, and the app's own
// keys are listed beside them with the lifetime expected. The sign-out tests then fill a fake
// store, clear the tokens and look at what remains, for one account and for two in turn. The fakes
// are installed again before each test, so no test relies on keys left by another.
Q_DECLARE_METATYPE(std::optional<KeyLifetime>)

namespace {
// Declared here only, so the rules of the registry show apart from the app's
// own keys. These are seeded, never written: the check that follows the
// tests knows the app's declarations, not these.
const bool kDeclared =
    KeyLifetimes::declarePrefix(QStringLiteral("tst_prefixe_"), KeyLifetime::Session, "a prefix") &&
    KeyLifetimes::declarePrefix(QStringLiteral("tst_prefixe_long_"), KeyLifetime::Account,
                                "a longer prefix") &&
    KeyLifetimes::declare(QStringLiteral("tst_prefixe_exact"), KeyLifetime::Device, "a key under a prefix");

// Must stay out of any declaration, and must not begin with a declared prefix either: one test
// expects no lifetime for it, another expects it to survive a sign-out.
const QString kUndeclared = QStringLiteral("cle_que_personne_ne_declare");

// Built anew at each call, so what a test loads does not come from a list object it kept from an
// earlier write.
DeviceRecordList list(const QString &name) {
    return DeviceRecordList(name, QStringLiteral("illisible"));
}

QJsonObject record(const QString &id) {
    return QJsonObject{{"id", id}};
}
} // namespace

class KeyLifetimesTest : public QObject {
    Q_OBJECT
    FakePreferences *prefs = nullptr;

    // Begins a session directly, with no back end: the tokens are made from the account's name,
    // "access-u1" and "refresh-u1" for "u1".
    void signIn(const QString &account) {
        await(Session::begin(QStringLiteral("access-") + account, QStringLiteral("refresh-") + account,
                             account));
    }
    // Asked for an empty name, storageKeyFor gives just what stands before an account's keys in
    // the store. Tests put it in front of a key to reach that account's copy without going through
    // Preferences.
    static QString space(const QString &account) { return Preferences::storageKeyFor(account, QString()); }

  private slots:
    // Qt Test calls this before each test function and each data row, so `prefs` is replaced every
    // time and a pointer to an earlier fake must not be kept.
    void init() {
        prefs = FakePreferences::install();
        FakeSecureStorage::install();
    }

    void lifetimeOfAKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<KeyLifetime>>("lifetime");
        // Typed as optionals because a value streamed into a row must have exactly the column's
        // type; a bare KeyLifetime would not match.
        const std::optional<KeyLifetime> device = KeyLifetime::Device;
        const std::optional<KeyLifetime> account = KeyLifetime::Account;
        const std::optional<KeyLifetime> session = KeyLifetime::Session;
        const std::optional<KeyLifetime> none;
        // The registry's rules.
        QTest::newRow("by prefix") << "tst_prefixe_a" << session;
        // The key fits both "tst_prefixe_" (12 characters, Session) and "tst_prefixe_long_" (17,
        // Account). The longer one decides, whichever was declared first.
        QTest::newRow("the longest prefix wins") << "tst_prefixe_long_a" << account;
        // Fits the Session prefix too, but its own declaration says Device and comes first.
        QTest::newRow("a key's own before any prefix") << "tst_prefixe_exact" << device;
        QTest::newRow("a prefix alone is a key under it") << "tst_prefixe_" << session;
        // One underscore short of the prefix, so nothing matches.
        QTest::newRow("shorter than the prefix") << "tst_prefixe" << none;
        QTest::newRow("undeclared") << kUndeclared << none;
        // The app's keys, declared by their features.
        QTest::newRow("theme") << "app_theme_dark" << device;
        QTest::newRow("stay connected") << "stay_connected" << device;
        QTest::newRow("onboarding card") << "onboarding_premiers_pas_masque" << device;
        QTest::newRow("session account") << "session_account" << device;
        QTest::newRow("history set aside") << "pos_sync_historique_migre" << device;
        QTest::newRow("cached answer") << "apicache_/vovad/espaces?statut=OPTION" << session;
        QTest::newRow("role") << "current_employee_role" << session;
        QTest::newRow("user") << "current_user" << session;
        QTest::newRow("notifications") << "app_notifications" << session;
        QTest::newRow("offline queue") << "offline_write_queue" << account;
        QTest::newRow("sales") << "pos_ventes_1784000000000" << account;
        QTest::newRow("sale ids") << "pos_ids_vente_reserves" << account;
        // Differs from the row above only by its last word, yet belongs to the device: the
        // sign-out test seeds it without an account in front, and the other one with it.
        QTest::newRow("sale ids of the device") << "pos_ids_vente_appareil" << device;
        QTest::newRow("open orders") << "pos_sessions_en_cours" << account;
        QTest::newRow("catalogue") << "pos_produits_default" << account;
        QTest::newRow("local products") << "pos_produits_locaux_default" << account;
        QTest::newRow("catalogue taken over") << "pos_migrated_default" << account;
        QTest::newRow("products waiting to be sent") << "pos_attente_produits_default" << account;
        QTest::newRow("options copied to the register") << "options_produits_pos" << account;
        QTest::newRow("field incidents") << "incidents_all" << account;
        QTest::newRow("invitations") << "emp_invitations" << account;
    }
    void lifetimeOfAKey() {
        // False if one of the three declarations was refused; the && would also have skipped those
        // after it. Checked first, so that the rows do not fail for that reason without saying so.
        QVERIFY(kDeclared);
        QFETCH(QString, key);
        QTEST(KeyLifetimes::lifetimeOf(key), "lifetime");
    }

    void sessionListsAreDeclaredWhole() {
        const QStringList session = KeyLifetimes::recordLists(KeyLifetime::Session);
        QVERIFY(session.contains(QStringLiteral("app_notifications")));
        QVERIFY(!session.contains(QStringLiteral("offline_write_queue")));
        // Goes through the whole registry, this file's three declarations included, and names the
        // key whose reason is empty.
        for (const KeyLifetimes::Declaration &d : KeyLifetimes::declarations())
            QVERIFY2(!d.reason.isEmpty(), qPrintable(d.name));
    }

    // One key of each lifetime, and one nobody declared: only the session's
    // go, its record lists included.
    void signingOutRemovesTheSessionsKeysOnly() {
        // Signed in before seeding, so that the account whose keys are seeded is the one being
        // signed out.
        signIn(QStringLiteral("u1"));
        const QString ns = space(QStringLiteral("u1"));
        // Device keys are seeded under their bare name, account and session keys behind `ns`. The
        // values are of several types, so the checks below also show that what stays is unchanged.
        prefs->seed("app_theme_dark", false);
        prefs->seed("tst_prefixe_exact", true);
        prefs->seed(ns + "pos_ids_vente_reserves", "1784000000000");
        prefs->seed("pos_ids_vente_appareil", "1784000000001");
        // Also begins with the Session prefix. A sign-out that removed keys by the first prefix
        // that fits would take it, while "tst_prefixe_a" below has to go.
        prefs->seed(ns + "tst_prefixe_long_a", 1);
        prefs->seed(ns + "pos_produits_locaux_default", true);
        prefs->seed(ns + "apicache_/auth/me", "{}");
        prefs->seed(ns + "current_employee_role", "serveur");
        prefs->seed(ns + "tst_prefixe_a", 1);
        prefs->seed(ns + kUndeclared, "gardée");
        // Record lists are seeded record by record, apart from the single values: this one is the
        // session's and must be emptied, the next is the account's and must keep its sale.
        prefs->seedRecord(ns + "app_notifications", "n1", R"({"id":"n1"})");
        prefs->seedRecord(ns + "pos_ventes_default", "v1", R"({"id":"v1"})");

        // The sign-out itself: besides the tokens, it has to forget the account and remove the
        // session's keys.
        await(TokenStorage::clear());

        QCOMPARE(Preferences::instance().account(), QString());
        QVERIFY(!await(TokenStorage::getAccess()).has_value());
        // Gone although it is declared Device: signing out drops it because no account is signed
        // in any more, not because of its lifetime.
        QVERIFY(!prefs->stored().contains("session_account"));
        // Compared with a stored false, not just read as a boolean: a missing key would give an
        // invalid QVariant and fail.
        QCOMPARE(prefs->stored("app_theme_dark"), QVariant(false));
        QCOMPARE(prefs->stored("tst_prefixe_exact"), QVariant(true));
        QCOMPARE(prefs->stored(ns + "pos_ids_vente_reserves"), QVariant("1784000000000"));
        QCOMPARE(prefs->stored("pos_ids_vente_appareil"), QVariant("1784000000001"));
        QCOMPARE(prefs->stored(ns + "tst_prefixe_long_a"), QVariant(1));
        QCOMPARE(prefs->stored(ns + "pos_produits_locaux_default"), QVariant(true));
        QCOMPARE(prefs->stored(ns + kUndeclared), QVariant("gardée"));
        QCOMPARE(prefs->records(ns + "pos_ventes_default").size(), 1);
        QVERIFY(!prefs->stored().contains(ns + "apicache_/auth/me"));
        QVERIFY(!prefs->stored().contains(ns + "current_employee_role"));
        QVERIFY(!prefs->stored().contains(ns + "tst_prefixe_a"));
        QVERIFY(prefs->records(ns + "app_notifications").isEmpty());
    }

    // The account's keys come back at its next sign-in; another account
    // signing in between sees none of them, but shares the device's.
    void anAccountFindsItsKeysAgainAndNoOneElseDoes() {
        Preferences &p = Preferences::instance();
        // From here the values are written through Preferences and not seeded, so placing them
        // under the right account is part of what is tested.
        signIn(QStringLiteral("u1"));
        await(p.setBool(QStringLiteral("app_theme_dark"), false));
        await(p.setString(QStringLiteral("pos_ids_vente_reserves"), QStringLiteral("1784000000000")));
        // Unlike Preferences, the list is told which account to write for.
        await(list(QStringLiteral("pos_clients")).put(p.account(), QStringLiteral("tel:0707"), record("c1")));
        await(p.setString(QStringLiteral("current_user"), QStringLiteral("{}")));
        await(TokenStorage::clear());

        signIn(QStringLiteral("u2"));
        // The value is u1's choice, seen by u2 because the theme belongs to the device.
        QCOMPARE(await(p.getBool(QStringLiteral("app_theme_dark"))), std::optional(false));
        // Expects no value at all, which is not the same as an empty string.
        QCOMPARE(await(p.getString(QStringLiteral("pos_ids_vente_reserves"))), std::optional<QString>());
        QVERIFY(await(list(QStringLiteral("pos_clients")).load(p.account())).isEmpty());
        // Listing the keys must not reveal the other account's either, beyond reading them one by
        // one.
        QVERIFY(!await(p.keys()).contains(QStringLiteral("pos_ids_vente_reserves")));
        await(TokenStorage::clear());

        signIn(QStringLiteral("u1"));
        QCOMPARE(await(p.getString(QStringLiteral("pos_ids_vente_reserves"))),
                 std::optional(QStringLiteral("1784000000000")));
        QCOMPARE(await(list(QStringLiteral("pos_clients")).load(p.account())).size(), 1);
        // Even the same account does not find this one again: it is a session key, removed when u1
        // first signed out.
        QCOMPARE(await(p.getString(QStringLiteral("current_user"))), std::optional<QString>());
        await(TokenStorage::clear());
    }

    // Under ctest, what this process writes is noted for the check of
    // declared lifetimes that runs after the tests; run by hand, it is not.
    void writtenKeysAreNotedForTheCheck() {
        const QString path = qEnvironmentVariable("ZELKA_WRITTEN_KEYS");
        if (path.isEmpty())
            QSKIP("run outside ctest: no note is kept");
        // A device key, so the note is expected to hold its bare name.
        await(Preferences::instance().setBool(QStringLiteral("onboarding_premiers_pas_masque"), true));
        // Written for an account that has not signed in, which the list allows because the account
        // is passed to it. The note is expected to hold the key of the whole list, with the
        // account's part in front, not the record's id.
        await(list(QStringLiteral("pos_tables")).put(QStringLiteral("u3"), QStringLiteral("1"), record("1")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Split into lines so that contains() compares whole keys: a key found only inside a
        // longer one does not count.
        const QStringList noted = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QVERIFY(noted.contains(QStringLiteral("onboarding_premiers_pas_masque")));
        QVERIFY(noted.contains(space(QStringLiteral("u3")) + QStringLiteral("pos_tables")));
    }
};

// No graphical class is used here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(KeyLifetimesTest)
#include "tst_key_lifetimes.moc"
