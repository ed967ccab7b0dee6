/*
 * Loads, saves and refuses module switches through ModulesModel, with requests going to a local
 * server while preferences, secure storage and connectivity are fakes. One account is registered
 * and signed in once, and the tests share it along with the container. Qt Test runs the slots in
 * declared order, which matters here: the first test needs flags nobody has written, and the
 * second leaves "commandeTable" off on the server. Each test builds its own model and waits for
 * loading to end before using it.
 */
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "await.h"
#include "core/api/api_client.h"
#include "core/features/module_flags.h"
#include "core/providers/provider_container.h"
#include "core/shell.h"
#include "core/storage/preferences.h"
#include "fake_plugins.h"
#include "fake_preferences.h"
#include "features/auth/data/auth_flows.h"
#include "features/settings/data/modules_model.h"
#include "test_server.h"

namespace {
const QString kPassword = QStringLiteral("motdepasse1");

// An unknown key gives an empty map, whose "on" reads as false and whose "label" reads as empty.
QVariantMap moduleOf(const ModulesModel &model, const QString &key) {
    for (const QVariant &m : model.modules())
        if (m.toMap().value("key") == key)
            return m.toMap();
    return {};
}
} // namespace

// The module switches against the local back end.
class ModulesScreenTest : public QObject {
    Q_OBJECT
    TestServer server;
    // Declared after the server, so it is destroyed first, while the server object still exists.
    std::unique_ptr<ProviderContainer> container;

  private slots:
    void initTestCase() {
        // The server comes first because its address feeds both base URLs. If it fails to start,
        // QVERIFY2 leaves this function and Qt Test skips the tests.
        QVERIFY2(server.start(), "the local back end did not start");
        ApiConfig::setBaseUrl(server.apiBase());
        MarketplaceConfig::setBaseUrl(server.origin());
        FakePreferences::install();
        FakeSecureStorage::install();
        FakeConnectivity::install();
        container = std::make_unique<ProviderContainer>();
        ProviderContainer::setCurrent(container.get());
        installShellServices(container.get());
        const QString email = QStringLiteral("modules%1@zelka.test").arg(QDateTime::currentMSecsSinceEpoch());
        server.registerAccount(email, kPassword);
        await(AuthFlows::signIn(container.get(), email, kPassword));
    }

    // The container is a member that outlives this call, so the global pointer is cleared before
    // the object behind it goes away.
    void cleanupTestCase() { ProviderContainer::setCurrent(nullptr); }

    void fiveSwitchesInOrderAndUnsetFlagsAreOn() {
        ModulesModel model;
        QVERIFY(model.loading());
        QTRY_VERIFY(!model.loading());
        QStringList keys;
        for (const QVariant &m : model.modules()) {
            keys.append(m.toMap().value("key").toString());
            QVERIFY(m.toMap().value("on").toBool());
        }
        QCOMPARE(keys, (QStringList{"encaissementAvance", "commandeTable", "ventesAdditionnelles", "crm",
                                    "devis"}));
        QCOMPARE(moduleOf(model, "crm").value("label").toString(),
                 QStringLiteral("Processus commerciaux (CRM)"));
    }

    void aSwitchWritesItsOneFlagThenReloadsTheFlags() {
        ModulesModel model;
        QTRY_VERIFY(!model.loading());
        ProviderWatch *flags = container->watch(featuresProvider);
        // Keeps the GET made by loading out of the log, so that the first request read below is
        // the PUT.
        server.reset();
        // Started but not awaited yet, so the next checks see the state between the switch and the
        // server's answer.
        auto saving = model.save(QStringLiteral("commandeTable"), false);
        // Marked at once; the switch keeps its place until the flags come back.
        QCOMPARE(model.savingKey(), QStringLiteral("commandeTable"));
        QVERIFY(moduleOf(model, "commandeTable").value("on").toBool());
        await(std::move(saving));
        QCOMPARE(model.savingKey(), QString());

        const QList<QJsonObject> writes = server.requests("/organization/features");
        QCOMPARE(writes.first().value("method").toString(), QStringLiteral("PUT"));
        // The body holds the changed flag alone; sending the other modules too would fail this
        // comparison.
        QCOMPARE(writes.first().value("body").toObject(), (QJsonObject{{"commandeTable", false}}));
        QCOMPARE(writes.last().value("method").toString(), QStringLiteral("GET"));
        QVERIFY(!moduleOf(model, "commandeTable").value("on").toBool());
        // Every reader of the flags follows without leaving the screen.
        QVERIFY(!featureOn(flags->entry()->value(), QStringLiteral("commandeTable")));
        QVERIFY(featureOn(flags->entry()->value(), QStringLiteral("crm")));
        delete flags;
    }

    void aRefusedWriteSaysWhyAndChangesNothing() {
        ModulesModel model;
        QTRY_VERIFY(!model.loading());
        const bool before = moduleOf(model, "devis").value("on").toBool();
        server.reset();
        server.script("PUT", "/organization/features", 403,
                      QJsonObject{{"message", "Action réservée au gérant"}});
        // A spy records what is emitted after its creation, so it has to exist before the save.
        QSignalSpy snacks(Shell::instance(), &Shell::snackRequested);
        await(model.save(QStringLiteral("devis"), !before));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(),
                 QStringLiteral("Échec : ApiException(403): Action réservée au gérant"));
        QVERIFY(snacks.first().at(2).toBool());
        QCOMPARE(moduleOf(model, "devis").value("on").toBool(), before);
        QCOMPARE(model.savingKey(), QString());
        // No reload after a refused write.
        QCOMPARE(server.requests("/organization/features").size(), 1);
    }
};

QTEST_MAIN(ModulesScreenTest)
#include "tst_modules_screen.moc"
