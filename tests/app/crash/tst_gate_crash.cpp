/*
 * Starts gate_crash_child processes on one store file and a local back end, reads the verdict each
 * one prints, then opens the file directly to see what was really written. initTestCase prepares
 * the arguments that all gates share, startGate adds the badge number, answerOf waits for the
 * verdict and staffOf reads the rows back. The store outlives each gate, so every round also
 * checks the arrivals of the rounds before it.
 */
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "test_server.h"

// The gate's check-ins on the real store file: each one is there after the
// gate was killed right after "Arrivée à …" or "Arrivée enregistrée à …"
// showed, while it went on writing
// the same reservation's lists; and two gates scanning one badge at the same
// moment record one arrival and one departure, never two arrivals.
class GateCrashTest : public QObject {
    Q_OBJECT
    TestServer server;
    QTemporaryDir dir;
    // Database, API base, access, refresh and account, in the order CrashChild::start reads them;
    // the number added by startGate completes the six it requires.
    QStringList baseArgs;

    QString database() const { return dir.filePath(QStringLiteral("preferences.sqlite")); }

    // The process belongs to the owner, so a check that fails early still destroys it with the
    // caller's scope, and destroying a running QProcess kills it.
    QProcess *startGate(int n, QObject *owner) {
        auto *gate = new QProcess(owner);
        gate->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        gate->start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gate_crash_child")),
                    baseArgs + QStringList{QString::number(n)});
        return gate;
    }

    static QString answerOf(QProcess *gate) {
        // A line already buffered is looked for first, since waitForReadyRead waits for new data.
        // A gate that exits without printing yields an empty answer, which fails the caller's
        // check.
        while (!gate->canReadLine() && gate->state() != QProcess::NotRunning)
            gate->waitForReadyRead(deadline(30000));
        return QString::fromUtf8(gate->readLine()).trimmed();
    }

    // The staff (or provider) rows of a reservation as stored in the file, by member id.
    QHash<QString, QJsonObject> staffOf(const QString &reservation, QString *integrity,
                                        const QString &list = QStringLiteral("personnel_")) {
        QHash<QString, QJsonObject> rows;
        {
            // The inner block destroys the query and the connection before removeDatabase, which
            // must not run while either is in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(database());
            QSqlQuery query(db);
            if (db.open() && query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                *integrity = query.value(0).toString();
            query.prepare(QStringLiteral("SELECT id, value FROM records WHERE list LIKE ?"));
            // The leading % accepts whatever precedes the list name: "%personnel_soiree" finds the
            // staff list of "soiree".
            query.addBindValue(u'%' + list + reservation);
            if (query.exec())
                while (query.next())
                    rows.insert(query.value(0).toString(),
                                QJsonDocument::fromJson(query.value(1).toString().toUtf8()).object());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
        return rows;
    }

  private slots:
    void initTestCase() {
        QVERIFY2(server.start(), "the local back end did not start");
        QVERIFY(dir.isValid());
        const TestServer::Account account = server.registerAccount(QStringLiteral("gate-crash@zelka.test"));
        baseArgs = QStringList{database(), server.apiBase(), account.access, account.refresh, account.id};
    }

    void arrivalKeptWhenKilledRightAfterTheAnswer() {
        for (int n = 0; n < 12; ++n) {
            QObject scope;
            QProcess *gate = startGate(n, &scope);
            QVERIFY(gate->waitForStarted(deadline(10000)));
            const QString answer = answerOf(gate);
            gate->kill();
            // The file is inspected only once the killed gate is gone, so nothing is still writing
            // to it.
            gate->waitForFinished(deadline(10000));
            QVERIFY2(answer.startsWith(u"Arrivée à "), qPrintable(answer));
            QString integrity;
            const QHash<QString, QJsonObject> staff = staffOf(QStringLiteral("soiree"), &integrity);
            QCOMPARE(integrity, QStringLiteral("ok"));
            // The gate's endless loop adds providers, not staff, so this list stays at m0 to m11.
            QCOMPARE(staff.size(), 12);
            // This one and every one before it, each exactly once.
            for (int i = 0; i < 12; ++i) {
                const QJsonObject row = staff.value(QStringLiteral("m") + QString::number(i));
                // With n = 3, m0 to m3 must have an arrival and m4 to m11 none.
                QCOMPARE(row.contains("arriveeReelle"), i <= n);
                QVERIFY(!row.contains("departReelle"));
            }
        }
    }

    void providerArrivalKeptWhenKilledRightAfterTheAnswer() {
        for (int n = 0; n < 6; ++n) {
            QObject scope;
            QProcess *gate = startGate(500 + n, &scope);
            QVERIFY(gate->waitForStarted(deadline(10000)));
            const QString answer = answerOf(gate);
            gate->kill();
            gate->waitForFinished(deadline(10000));
            QVERIFY2(answer.startsWith(u"Arrivée enregistrée à "), qPrintable(answer));
            QString integrity;
            const QHash<QString, QJsonObject> providers =
                staffOf(QStringLiteral("soiree"), &integrity, QStringLiteral("prestataires_"));
            QCOMPARE(integrity, QStringLiteral("ok"));
            // Only p0 to p11 are looked up, with no count of rows: the killed gates also left
            // providers numbered from 50000000 upwards (500 * 100000).
            for (int i = 0; i < 12; ++i)
                QCOMPARE(providers.value(QStringLiteral("p") + QString::number(i)).contains("arriveeReelle"),
                         i <= n);
        }
    }

    void twoGatesOneBadge() {
        QObject scope;
        QProcess *first = startGate(1000, &scope);
        QProcess *second = startGate(1000, &scope);
        QVERIFY(first->waitForStarted(deadline(10000)) && second->waitForStarted(deadline(10000)));
        // Nine characters keep "Arrivée à" or "Départ à " and drop the time that follows.
        const QStringList answers{answerOf(first).left(9), answerOf(second).left(9)};
        first->waitForFinished(deadline(30000));
        second->waitForFinished(deadline(30000));
        // Either gate may win, so the answers are compared as a set; two arrivals would collapse
        // into one element and fail.
        QCOMPARE(QSet<QString>(answers.begin(), answers.end()),
                 (QSet<QString>{QStringLiteral("Arrivée à"), QStringLiteral("Départ à ")}));
        QString integrity;
        const QJsonObject row = staffOf(QStringLiteral("course"), &integrity).value(QStringLiteral("c0"));
        QVERIFY(row.contains("arriveeReelle") && row.contains("departReelle"));
    }
};

QTEST_GUILESS_MAIN(GateCrashTest)
#include "tst_gate_crash.moc"
