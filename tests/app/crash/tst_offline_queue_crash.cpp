/*
 * Runs queue_crash_child on one store file again and again, killing it after a random delay, until
 * a run ends by itself. The back end's request log, grouped by write number, then tells lost
 * writes from resent ones, and inspect reads the store once no writer is left. Progress between
 * runs lives only in the store, so each run gets the same arguments.
 */
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "test_server.h"

// A writer killed again and again while it queues 1 000 writes and replays
// them loses none, resends none but the one in flight at each kill, and
// leaves a sound store file.
class OfflineQueueCrashTest : public QObject {
    Q_OBJECT
    static constexpr int kWrites = 1000;
    static constexpr int kMaxKills = 25;

    TestServer server;

    struct Sqlite {
        QString integrity;
        // Stays -1 when the file cannot be read, so a failed query is not mistaken for an empty
        // table.
        int leftRows = -1;
    };

    static Sqlite inspect(const QString &path) {
        Sqlite s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(path);
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                s.integrity = query.value(0).toString();
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM records")) && query.next())
                s.leftRows = query.value(0).toInt();
        }
        // The connection and its query went with the block above, as removeDatabase requires.
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return s;
    }

  private slots:
    void initTestCase() { QVERIFY2(server.start(), "the local back end did not start"); }

    void killedWriterLosesNothingAndResendsOnlyTheWriteInFlight() {
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("preferences.sqlite"));
        const TestServer::Account account = server.registerAccount(QStringLiteral("crash@zelka.test"));
        const QStringList args{database, server.apiBase(), account.access, account.refresh, account.id,
                               QString::number(kWrites)};
        const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("queue_crash_child"));
        // The seed is logged and repeated in failure messages so that the same series of delays
        // can be drawn again.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("seed %u", seed);

        int kills = 0;
        bool finished = false;
        while (!finished) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(child, args);
            QVERIFY(writer.waitForStarted(deadline(10000)));
            // A kill at a random moment of its work; after the last kill the
            // writer is left to finish it.
            const int lifeMs = kills < kMaxKills ? int(random.bounded(30, 500)) : deadline(180000);
            // While kills remain the wait is 30 to 499 ms. A writer that ends within it must have
            // exited with 0: it returns 2 when a write was not queued and 3 when the replay
            // stopped advancing.
            if (writer.waitForFinished(lifeMs)) {
                QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                         qPrintable(QStringLiteral("writer failed (%1), seed %2").arg(writer.exitCode()).arg(seed)));
                finished = true;
            } else {
                // With all 25 kills spent, a writer still running has outlasted its long final
                // wait, which is a failure and not one more kill.
                QVERIFY(kills < kMaxKills);
                writer.kill();
                // The next writer must not start while this one still has the store open.
                writer.waitForFinished(deadline(10000));
                ++kills;
            }
        }

        // Every write reached the back end, each under one key of its own;
        // each kill added at most one resend.
        QHash<int, QStringList> keysOf;
        for (const QJsonObject &r : server.requests(QStringLiteral("/vovad/reservations"))) {
            if (r.value("method").toString() != QLatin1String("POST"))
                continue;
            // A body without "n" is filed under -1, which the final size check catches as a number
            // too many.
            keysOf[r.value("body").toObject().value("n").toInt(-1)].append(r.value("idempotencyKey").toString());
        }
        int resends = 0;
        for (int n = 0; n < kWrites; ++n) {
            const QStringList keys = keysOf.value(n);
            QVERIFY2(!keys.isEmpty(), qPrintable(QStringLiteral("write %1 lost, seed %2").arg(n).arg(seed)));
            // Three sends of one write under the same key give a count of 3 out of 3 and add 2
            // resends; a differing key makes the two numbers unequal.
            QCOMPARE(keys.count(keys.first()), keys.size());
            resends += int(keys.size()) - 1;
        }
        // Numbers 0 to 999 were all found above, so an equal size means the back end received no
        // other.
        QCOMPARE(keysOf.size(), kWrites);
        QVERIFY2(resends <= kills, qPrintable(QStringLiteral("%1 resends for %2 kills").arg(resends).arg(kills)));
        const Sqlite file = inspect(database);
        QCOMPARE(file.integrity, QStringLiteral("ok"));
        QCOMPARE(file.leftRows, 0);
        qInfo("%d kills, %d writes resent", kills, resends);
    }
};

QTEST_GUILESS_MAIN(OfflineQueueCrashTest)
#include "tst_offline_queue_crash.moc"
