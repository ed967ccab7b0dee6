#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "test_server.h"

// A till killed again and again while it checks out 500 open orders, each
// of them again after every restart: every sale it said was paid is
// stored, no order is sold twice, no sale is stored twice, every stored
// sale has its stock change queued with it (and no other is queued), the
// sale ids follow the clock across the restarts, and the store file stays
// sound.
class PosCheckoutCrashTest : public QObject {
    Q_OBJECT
    static constexpr int kOrders = 500;
    static constexpr int kMaxKills = 20;

    TestServer server;

    struct Stored {
        QString integrity;
        QHash<QString, int> idCount;    // sale id -> rows
        QHash<QString, int> orderCount; // sold order -> sales
        QHash<QString, QString> productOf; // sale id -> its product's id
        QHash<QString, int> stockKeys;     // idempotency key of a queued stock change -> writes
        int rows = 0;
    };

    static Stored inspect(const QString &path) {
        Stored s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(path);
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                s.integrity = query.value(0).toString();
            query.exec(QStringLiteral("SELECT id, value FROM records WHERE list LIKE '%pos_ventes_default'"));
            while (query.next()) {
                ++s.rows;
                const QJsonObject vente = QJsonDocument::fromJson(query.value(1).toString().toUtf8()).object();
                ++s.idCount[vente.value("id").toString()];
                const QString order = vente.value("lignes").toArray().at(0).toObject().value("nomProduit").toString();
                ++s.orderCount[order];
                s.productOf.insert(vente.value("id").toString(), QStringLiteral("p") + order.section(' ', 1));
            }
            query.exec(QStringLiteral("SELECT value FROM records WHERE list LIKE '%offline_write_queue'"));
            while (query.next()) {
                const QJsonObject write =
                    QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
                if (write.value("kind").toString() == QStringLiteral("stock"))
                    ++s.stockKeys[write.value("idempotencyKey").toString()];
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return s;
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void killedTillLosesNoPaidSaleAndDoublesNone() {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("preferences.sqlite"));
        const TestServer::Account account = server.registerAccount(QStringLiteral("till-crash@zelka.test"));
        const QStringList args{database, server.apiBase(), account.access, account.refresh, account.id,
                               QString::number(kOrders)};
        const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("checkout_crash_child"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        QHash<QString, QString> paid; // sale id -> order, as the till said
        const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
        int kills = 0;
        bool finished = false;
        while (!finished) {
            QProcess till;
            till.setProcessChannelMode(QProcess::SeparateChannels);
            till.setReadChannel(QProcess::StandardOutput);
            till.start(child, args);
            QVERIFY(till.waitForStarted(deadline(10000)));
            const int lifeMs = kills < kMaxKills ? int(random.bounded(40, 220)) : deadline(240000);
            if (till.waitForFinished(lifeMs)) {
                QVERIFY2(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0,
                         qPrintable(QStringLiteral("till failed (%1), seed %2: %3")
                                        .arg(till.exitCode())
                                        .arg(seed)
                                        .arg(QString::fromUtf8(till.readAllStandardError()))));
                finished = true;
            } else {
                till.kill();
                till.waitForFinished(deadline(10000));
                ++kills;
            }
            // Only whole lines count: a line cut by the kill was never shown.
            for (const QByteArray &line : till.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() != 3 || parts[0] != "PAID")
                    continue;
                paid.insert(QString::fromLatin1(parts[2]),
                            QStringLiteral("Commande ") + QString::fromLatin1(parts[1]));
                // Shown during this run: its id is the clock of that moment,
                // not a block ahead of it for each restart before.
                const qint64 id = parts[2].toLongLong();
                QVERIFY2(id >= startedAt && id <= QDateTime::currentMSecsSinceEpoch() + 2000,
                         qPrintable(QStringLiteral("sale id %1 after %2 kills, the clock at %3, seed %4")
                                        .arg(id)
                                        .arg(kills)
                                        .arg(QDateTime::currentMSecsSinceEpoch())
                                        .arg(seed)));
            }
        }

        const Stored stored = inspect(database);
        QCOMPARE(stored.integrity, QStringLiteral("ok"));
        for (auto it = paid.cbegin(); it != paid.cend(); ++it)
            QVERIFY2(stored.idCount.value(it.key()) == 1,
                     qPrintable(QStringLiteral("sale %1 (%2) shown as paid, stored %3 times, seed %4")
                                    .arg(it.key(), it.value())
                                    .arg(stored.idCount.value(it.key()))
                                    .arg(seed)));
        for (auto it = stored.orderCount.cbegin(); it != stored.orderCount.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 sold %2 times, seed %3").arg(it.key()).arg(it.value()).arg(seed)));
        QCOMPARE(stored.orderCount.size(), kOrders);
        QCOMPARE(stored.rows, kOrders);
        // Each sale's stock change went into the queue in the sale's commit.
        for (auto it = stored.productOf.cbegin(); it != stored.productOf.cend(); ++it) {
            const QString key = QStringLiteral("stock-%1-%2").arg(it.key(), it.value());
            QVERIFY2(stored.stockKeys.value(key) == 1,
                     qPrintable(QStringLiteral("sale %1: its stock change queued %2 times, seed %3")
                                    .arg(it.key())
                                    .arg(stored.stockKeys.value(key))
                                    .arg(seed)));
        }
        QCOMPARE(stored.stockKeys.size(), kOrders);
        qInfo("%d kills, %lld sales shown as paid before a kill or the end", kills, qint64(paid.size()));
    }
};

QTEST_GUILESS_MAIN(PosCheckoutCrashTest)
#include "tst_pos_checkout_crash.moc"
