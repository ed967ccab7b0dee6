// The add-on catalogue on the host's real store, whose answers come from its
// reader thread: every read of the catalogue suspends, as in the program.
#include <QTemporaryDir>
#include <QTest>

#include "await.h"
#include "core/platform/plugin_registry.h"
#include "core/storage/preferences.h"
#include "features/devis/data/devis_store.h"
#include "plugins/shared_preferences_plugin.h"

class DevisDeviceStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    void useStore(const QString &account) {
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("shared_preferences"),
            new SharedPreferencesPlugin(dir.filePath(account + QStringLiteral(".sqlite"))));
        Preferences::instance().setAccount(account);
    }

    static QStringList ids(const QList<OptionAdditionnelle> &options) {
        QStringList out;
        for (const OptionAdditionnelle &o : options)
            out.append(o.id);
        return out;
    }

  private slots:
    // A new account shows the starting options, the catalogue's first change
    // keeps them beside it, and emptied it stays empty: each read awaits the
    // mark, then the list, on the store's thread.
    void catalogueOfANewAccount() {
        const QString account = QStringLiteral("nouveau-compte");
        useStore(account);
        QStringList starting = ids(optionsDeDepart());
        QCOMPARE(ids(await(DevisStore::loadOptions(account))), starting);
        QCOMPARE(ids(await(DevisStore::loadOptions(account))), starting);

        const OptionAdditionnelle chaises{QStringLiteral("n1"), QStringLiteral("Chaises"),
                                          CategorieOption::traiteur, 50000, 0};
        await(DevisStore::enregistrerOption(account, chaises));
        starting.append(QStringLiteral("n1"));
        QCOMPARE(ids(await(DevisStore::loadOptions(account))), starting);

        for (const QString &id : starting)
            await(DevisStore::supprimerOption(account, id));
        QVERIFY(await(DevisStore::loadOptions(account)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(DevisDeviceStoreTest)
#include "tst_devis_device_store.moc"
