/*
 * Exercises a store of typed preferences and ordered record lists kept in one SQLite file, mostly
 * through the plugin's named calls. Values are often written by one plugin instance and read by a
 * second, or checked through a separate Qt SQL connection, so that the file is judged rather than
 * what one instance remembers. Helper processes that count together or are killed in mid-write
 * test the commits. Files built by hand at earlier schema versions test the migrations; the
 * version number is written last, before the store opens them. The closing test works directly on
 * the SQLite wrapper classes beneath the store.
 */
#include "churn_value.h"
#include "plugin_call.h"
#include "plugins/preferences_store.h"
#include "plugins/shared_preferences_plugin.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <functional>
#include <limits>
#include <memory>

namespace {

// A transform object as the application passes one to "update".
class FunctionTransform : public QObject {
    Q_OBJECT

  public:
    // Takes the function by value and moves it in, so a temporary lambda stays alive as long as
    // the transform object.
    explicit FunctionTransform(std::function<QVariant(const QVariant &)> function)
        : m_function(std::move(function)) {}

    // Q_INVOKABLE is what makes the method callable by name through the meta-object. An object
    // without it gives the "No such method" warning expected in updateWithoutTransformIsRefused.
    Q_INVOKABLE QVariant apply(const QVariant &current) { return m_function(current); }

  private:
    std::function<QVariant(const QVariant &)> m_function;
};

QVariantMap keyArgs(const QString &key) {
    return {{QStringLiteral("key"), key}};
}

QVariantMap setArgs(const QString &key, const QVariant &value) {
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
}

// The map carries a bare QObject pointer and owns nothing: the transform has to outlive the call.
// Callers keep it on their stack.
QVariantMap updateArgs(const QString &key, QObject *transform) {
    return {{QStringLiteral("key"), key}, {QStringLiteral("transform"), QVariant::fromValue(transform)}};
}

// Runs statements on the file through a connection of its own, outside the store.
void rawExecute(const QString &path, const QStringList &statements) {
    {
        // The connection and its query live in an inner block so that both are gone before
        // removeDatabase. Qt warns when a connection is removed while something still uses it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // QVERIFY2 returns from this helper only. A failed statement marks the test as failed and
        // skips the remaining statements, but the calling test goes on with its next line.
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Returns -1 when the file cannot be opened or queried, which matches none of the versions the
// tests expect. It shares the connection name "raw" with rawExecute, so the two can follow each
// other but not overlap.
int rawUserVersion(const QString &path) {
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("PRAGMA user_version")) && query.next())
            version = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return version;
}

// Reads the writer's reports until it has committed at least `sequence`
// values; returns the last one reported, or -1 if the writer went quiet.
int readReportsUntil(QProcess &writer, int sequence) {
    // Starting at 0 means a goal of 0 or less returns without reading. A line that is not a number
    // also converts to 0, and the loop then simply reads on.
    int last = 0;
    while (last < sequence) {
        // Waits for a complete line, so that a report cut in two by the pipe, such as "12" then
        // "3", is not taken for a smaller number.
        while (!writer.canReadLine()) {
            // Returns false after the time limit and also when the process has ended, so a writer
            // that dies early gives -1 without waiting the whole time.
            if (!writer.waitForReadyRead(deadline(60000)))
                return -1;
        }
        // Stops at the first report that reaches the goal. Later reports may already be waiting in
        // the pipe, which is why callers read the rest after killing the writer.
        last = writer.readLine().trimmed().toInt();
    }
    return last;
}

} // namespace

// The tests share no state but m_dir, which init replaces each time. Slots ending in _data fill
// the table for the slot of the same name, and the names must be kept in step.
class TestPreferences : public QObject {
    Q_OBJECT

  private slots:
    void init();

    void valuesRoundTripWithTheirType_data();
    void valuesRoundTripWithTheirType();
    void unsupportedValuesAreRefusedAndLeaveTheOldValue_data();
    void unsupportedValuesAreRefusedAndLeaveTheOldValue();
    void removeAndKeys();
    void removedTextsLeaveTheFiles_data();
    void removedTextsLeaveTheFiles();
    void openedOnFirstCallMakesTheFileThen();
    void callsWithoutKeyAreRefused();
    void unreadableValueIsReportedAndCanBeReplaced();

    void updateAppliesTheTransformAtomically_data();
    void updateAppliesTheTransformAtomically();
    void updateWithoutTransformIsRefused();
    void updatesFromTwoProcessesAreNeverLost();
    void killedSaleWriterLosesNoneAndDoublesNone();
    void patchesSetOnlyTheirKeys();
    void batchAppliesEveryStepOrNone_data();
    void batchAppliesEveryStepOrNone();
    void listsAreFoundByTheBeginningOfTheirName();
    void aDayIsReadThroughItsTime();
    void salesAreFoundByTheirState_data();
    void salesAreFoundByTheirState();
    void aDaysSalesAreSummedByTheStore();
    void killedWriterLeavesAWholeValue_data();
    void killedWriterLeavesAWholeValue();

    void schemaIsMigratedOnOpen_data();
    void schemaIsMigratedOnOpen();
    void unopenableFileIsReported();
    void fileThatIsNotADatabaseIsReportedAndKept_data();
    void fileThatIsNotADatabaseIsReportedAndKept();

    void recordListsKeepOneRowPerRecordInOrder();
    void recordCallsWithoutIdOrTextAreRefused();
    void listsKeptAsOneTextMoveToRowsOnce();
    void deviceListsMoveToRowsOnce_data();
    void deviceListsMoveToRowsOnce();
    void notificationsMoveToRowsOnce_data();
    void notificationsMoveToRowsOnce();
    void textsRoundTripExactly_data();
    void textsRoundTripExactly();
    void listsWithSequencesBeyond32BitsKeepWorking();
    void statementsUsedAgainStartClean();

  private:
    // Gives a path, not a file: a fresh folder is empty, and tests rely on that to see whether and
    // when the store creates its file.
    QString databasePath() const { return m_dir->filePath(QStringLiteral("preferences.sqlite")); }

    // Held by pointer so that init can swap in a new folder. Destroying the old QTemporaryDir
    // deletes its folder and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test and every table row, so each row starts from an empty
// folder and cannot see what another row stored.
void TestPreferences::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The two columns differ where the store settles on one type for several: an int comes back as a
// 64-bit integer, and a QVariantList made of strings comes back as a QStringList.
void TestPreferences::valuesRoundTripWithTheirType_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // Holds an empty entry, quotes, a comma and accents, so that joining the entries with a
    // separator and splitting them again would not give the same list.
    const QStringList list{QStringLiteral("Maquis"), QString(), QStringLiteral("\"guillemets\", virgule"),
                           QStringLiteral("Attiéké 1 500 F CFA")};
    QTest::newRow("string") << QVariant(QStringLiteral("Chez Tantie — Cocody"))
                            << QVariant(QStringLiteral("Chez Tantie — Cocody"));
    QTest::newRow("empty string") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""));
    // The stored type has to decide how a text is read. Guessing from the content would turn this
    // string into a list.
    QTest::newRow("string that looks like json")
        << QVariant(QStringLiteral("[\"a\"]")) << QVariant(QStringLiteral("[\"a\"]"));
    QTest::newRow("true") << QVariant(true) << QVariant(true);
    QTest::newRow("false") << QVariant(false) << QVariant(false);
    QTest::newRow("int") << QVariant(42) << QVariant(qlonglong(42));
    // 9223372036854775807 has no exact double, so any detour through a floating-point number would
    // change it. The lowest value tests the other end of the range.
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max())
                               << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("int64 min") << QVariant(std::numeric_limits<qlonglong>::min())
                               << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("double") << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("tiny double") << QVariant(-2.5e-300) << QVariant(-2.5e-300);
    QTest::newRow("whole double stays double") << QVariant(3.0) << QVariant(3.0);
    // JSON has no way to write infinity, so this value shows that doubles are not stored as JSON
    // numbers.
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity())
                              << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("string list") << QVariant(list) << QVariant(list);
    QTest::newRow("empty string list") << QVariant(QStringList()) << QVariant(QStringList());
    QTest::newRow("list of strings from QML")
        << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")})
        << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
}

// Read back through a second instance: the value must survive reopening the file.
void TestPreferences::valuesRoundTripWithTheirType() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    {
        SharedPreferencesPlugin writer(databasePath());
        const PluginAnswer set =
            callPlugin(&writer, QStringLiteral("set"), setArgs(QStringLiteral("k"), value));
        QVERIFY2(set.ok, qPrintable(set.message));
        QCOMPARE(set.value, QVariant(true));
    }
    SharedPreferencesPlugin reader(databasePath());
    const PluginAnswer get = callPlugin(&reader, QStringLiteral("get"), keyArgs(QStringLiteral("k")));
    QVERIFY2(get.ok, qPrintable(get.message));
    // The type is compared on its own because QVariant treats numbers of different types as equal:
    // 3.0 and the integer 3 would pass the next line.
    QCOMPARE(get.value.typeId(), expected.typeId());
    QCOMPARE(get.value, expected);
}

// These have no stored form. A list may hold strings only, and an integer has to fit 64 signed
// bits.
void TestPreferences::unsupportedValuesAreRefusedAndLeaveTheOldValue_data() {
    QTest::addColumn<QVariant>("value");

    QTest::newRow("null") << QVariant();
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("a"), 1}});
    QTest::newRow("mixed list") << QVariant(QVariantList{QStringLiteral("a"), 1});
    QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc());
    // 18446744073709551615 is above the signed maximum of 9223372036854775807. Forced into a
    // signed integer it would read back as -1, so it is refused instead.
    QTest::newRow("uint64 beyond int64") << QVariant(std::numeric_limits<quint64>::max());
}

// A good value is stored first, so the last read shows that the refusal came before anything was
// overwritten. An empty store could not tell a refusal from a value lost.
void TestPreferences::unsupportedValuesAreRefusedAndLeaveTheOldValue() {
    QFETCH(QVariant, value);
    SharedPreferencesPlugin preferences(databasePath());
    QVERIFY(
        callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("k"), QStringLiteral("avant")))
            .ok);

    const PluginAnswer set =
        callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("k"), value));
    QCOMPARE(set.code, QStringLiteral("invalid_type"));
    QVERIFY(!set.message.isEmpty());
    QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("k"))).value,
             QVariant(QStringLiteral("avant")));
}

// The program's own store waits for the app's first call, then opens and
// brings the file up to date exactly as an immediate opening does.
void TestPreferences::openedOnFirstCallMakesTheFileThen() {
    SharedPreferencesPlugin preferences(databasePath(), SharedPreferencesPlugin::Opening::OnFirstCall);
    // Must be checked before any call, because the first call, even a read, is what opens the
    // store in this mode.
    QVERIFY(!QFile::exists(databasePath()));
    QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("k"), QStringLiteral("v"))).ok);
    QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);

    // Second case of late opening: the file already exists and the first call is a read, which has
    // to open it before it can answer.
    SharedPreferencesPlugin reopened(databasePath(), SharedPreferencesPlugin::Opening::OnFirstCall);
    QCOMPARE(callPlugin(&reopened, QStringLiteral("get"), keyArgs(QStringLiteral("k"))).value,
             QVariant(QStringLiteral("v")));
}

void TestPreferences::removeAndKeys() {
    SharedPreferencesPlugin preferences(databasePath());
    // Inserted out of alphabetical order so that the list of keys further down shows the store's
    // sorting and not the order of insertion.
    for (const char *key : {"zone", "caisse", "theme"})
        QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QString::fromLatin1(key), 1)).ok);

    // Removing answers true whether or not the key was there: "absente" was never set and gets the
    // same answer as "caisse".
    QCOMPARE(callPlugin(&preferences, QStringLiteral("remove"), keyArgs(QStringLiteral("caisse"))).value,
             QVariant(true));
    QCOMPARE(callPlugin(&preferences, QStringLiteral("remove"), keyArgs(QStringLiteral("absente"))).value,
             QVariant(true));

    const PluginAnswer keys = callPlugin(&preferences, QStringLiteral("keys"));
    QCOMPARE(keys.value.toStringList(), (QStringList{QStringLiteral("theme"), QStringLiteral("zone")}));
    const PluginAnswer removed =
        callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("caisse")));
    // A missing key is a successful answer with an invalid value. Callers have to test the value,
    // not ok, to learn whether something was stored.
    QVERIFY(removed.ok);
    QVERIFY(!removed.value.isValid());
}

void TestPreferences::callsWithoutKeyAreRefused() {
    SharedPreferencesPlugin preferences(databasePath());
    // The four calls that need a key are tried with no arguments at all. The count of answers
    // shows that a refusal ends the call there, without a second answer from the storage step.
    for (const char *method : {"get", "set", "remove", "update"}) {
        const PluginAnswer answer = callPlugin(&preferences, QString::fromLatin1(method), {});
        QCOMPARE(answer.code, QStringLiteral("invalid_argument"));
        QCOMPARE(answer.answerCount, 1);
    }
}

// A row damaged outside the application (or by a future release) must not
// lock the key forever.
void TestPreferences::unreadableValueIsReportedAndCanBeReplaced() {
    { SharedPreferencesPlugin creator(databasePath()); }
    // The two rows are damaged in different ways: "abimee" has a known type with a text that is
    // not a number, and "autre" has a type the store does not know. The table must exist first,
    // hence the short-lived creator above.
    rawExecute(databasePath(), {QStringLiteral("INSERT INTO prefs VALUES ('abimee', 'int', 'douze'), "
                                               "('autre', 'couleur', 'rouge')")});
    SharedPreferencesPlugin preferences(databasePath());
    for (const char *key : {"abimee", "autre"})
        QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QString::fromLatin1(key))).code,
                 QStringLiteral("storage_error"));

    // Replacing and removing must both work without decoding the old value, or the key would stay
    // stuck on its error.
    QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("abimee"), 12)).ok);
    QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("abimee"))).value,
             QVariant(qlonglong(12)));
    QVERIFY(callPlugin(&preferences, QStringLiteral("remove"), keyArgs(QStringLiteral("autre"))).ok);
    QCOMPARE(callPlugin(&preferences, QStringLiteral("keys")).value.toStringList(),
             QStringList{QStringLiteral("abimee")});
}

void TestPreferences::updateAppliesTheTransformAtomically_data() {
    using Apply = std::function<QVariant(const QVariant &)>;
    // An invalid initial value means the key is never set, and an invalid expectedStored means the
    // key is absent at the end.
    QTest::addColumn<QVariant>("initial");
    QTest::addColumn<Apply>("apply");
    QTest::addColumn<QString>("expectedCode");
    QTest::addColumn<QVariant>("expectedStored");

    // For an absent key the transform gets an invalid value, which toLongLong turns into 0, so the
    // first increment stores 1. With 41 stored it gives 42.
    const Apply increment = [](const QVariant &current) { return QVariant(current.toLongLong() + 1); };
    QTest::newRow("increment existing") << QVariant(41) << increment << QString() << QVariant(qlonglong(42));
    QTest::newRow("increment absent") << QVariant() << increment << QString() << QVariant(qlonglong(1));
    QTest::newRow("change type") << QVariant(7)
                                 << Apply([](const QVariant &) { return QVariant(QStringLiteral("sept")); })
                                 << QString() << QVariant(QStringLiteral("sept"));
    // Returning an invalid value is how a transform asks for the key's removal. It counts as
    // success, not as an unsupported value.
    QTest::newRow("invalid result removes")
        << QVariant(7) << Apply([](const QVariant &) { return QVariant(); }) << QString() << QVariant();
    // A map cannot be stored, so the whole update is undone and 7 remains. The code is
    // storage_error here, where a direct set of the same value answers invalid_type.
    QTest::newRow("unsupported result rolls back") << QVariant(7) << Apply([](const QVariant &) {
        return QVariant(QVariantMap{{QStringLiteral("x"), 1}});
    }) << QStringLiteral("storage_error") << QVariant(qlonglong(7));
}

void TestPreferences::updateAppliesTheTransformAtomically() {
    using Apply = std::function<QVariant(const QVariant &)>;
    QFETCH(QVariant, initial);
    QFETCH(Apply, apply);
    QFETCH(QString, expectedCode);
    QFETCH(QVariant, expectedStored);

    SharedPreferencesPlugin preferences(databasePath());
    if (initial.isValid())
        QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("k"), initial)).ok);
    // Starts with a text no row stores, so a transform that was never called can be told from one
    // called with an invalid value, as happens for an absent key.
    QVariant seen = QStringLiteral("not called");
    FunctionTransform transform([&](const QVariant &current) {
        seen = current;
        return apply(current);
    });

    const PluginAnswer update =
        callPlugin(&preferences, QStringLiteral("update"), updateArgs(QStringLiteral("k"), &transform));
    QCOMPARE(update.code, expectedCode);
    // The initial integers are stored as 64-bit ones, so the transform has to see 41 as a
    // qlonglong. Converting the expected value keeps the comparison on equal types.
    QCOMPARE(seen, initial.isValid() ? QVariant(initial.toLongLong()) : QVariant());
    // A successful update answers with the value it stored, so the caller needs no second read,
    // between which another process could write.
    if (expectedCode.isEmpty())
        QCOMPARE(update.value, expectedStored);
    QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("k"))).value,
             expectedStored);
    // A failed update must not leave the write lock behind.
    QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("other"), 1)).ok);
}

void TestPreferences::updateWithoutTransformIsRefused() {
    SharedPreferencesPlugin preferences(databasePath());
    QObject noApply;
    // Has to be announced before the call that triggers it. Qt Test also fails the test if the
    // warning never appears, so this confirms that the call by name was really tried.
    QTest::ignoreMessage(QtWarningMsg, "QMetaObject::invokeMethod: No such method QObject::apply(QVariant)");
    QCOMPARE(callPlugin(&preferences, QStringLiteral("update"), keyArgs(QStringLiteral("k"))).code,
             QStringLiteral("invalid_argument"));
    // An object was given this time, so the arguments pass; the failure comes later, when its
    // apply cannot be called, and therefore has another code than a missing transform.
    QCOMPARE(
        callPlugin(&preferences, QStringLiteral("update"), updateArgs(QStringLiteral("k"), &noApply)).code,
        QStringLiteral("storage_error"));
}

// Both children open the store, say so, and wait for a common start signal:
// their loops then run side by side instead of one after the other.
void TestPreferences::updatesFromTwoProcessesAreNeverLost() {
    // The final count must be 400. If both processes read 57 and both wrote 58, one step would
    // vanish and the total would fall short.
    constexpr int kIncrementsEach = 200;
    std::array<QProcess, 2> children;
    for (QProcess &child : children) {
        // Error output goes straight to the test's own, so a child's complaint is visible, while
        // standard output stays reserved for the "ready" line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(HOST_TEST_HELPER),
                    {QStringLiteral("increment"), databasePath(), QStringLiteral("counter"),
                     QString::number(kIncrementsEach)});
        QVERIFY(child.waitForStarted(deadline(30000)));
    }
    // Both children must have reported before either gets "go". Starting the first at once could
    // let it finish its 200 steps before the second has opened the file.
    for (QProcess &child : children) {
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(deadline(60000)), "a child never opened the store");
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
    }
    // QProcess buffers writes; flush both before waiting on either.
    for (QProcess &child : children)
        child.write("go\n");
    for (QProcess &child : children)
        QVERIFY(child.waitForBytesWritten(deadline(30000)));
    // A child that crashed or gave up is caught here, before the total is read, so a short count
    // points to lost updates.
    for (QProcess &child : children) {
        QVERIFY(child.waitForFinished(deadline(120000)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
    SharedPreferencesPlugin preferences(databasePath());
    QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("counter"))).value,
             QVariant(qlonglong(2 * kIncrementsEach)));
}

void TestPreferences::killedWriterLeavesAWholeValue_data() {
    // The fraction of one write cycle to wait before the kill. It stays below 1 so that the kill
    // is aimed at the write following the last report.
    QTest::addColumn<double>("phase");
    QTest::newRow("just after a commit") << 0.0;
    QTest::newRow("a fifth into the next write") << 0.2;
    QTest::newRow("two fifths in") << 0.4;
    QTest::newRow("three fifths in") << 0.6;
    QTest::newRow("four fifths in") << 0.8;
}

// The writer reports each committed value and goes straight on to the next
// one. The kill is placed at a fraction (phase) of the writer's own cycle after
// a report, so across the rows it lands in every part of a write. The file must
// then hold the last reported value or the one after it, whole. The clock only
// places the kill; nothing here depends on how fast the machine is.
void TestPreferences::killedWriterLeavesAWholeValue() {
    QFETCH(double, phase);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        // Each round uses its own key in the same file, so the later rounds also open a file that
        // earlier kills left behind.
        const QString key = QStringLiteral("blob-%1").arg(round);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(HOST_TEST_HELPER), {QStringLiteral("churn"), databasePath(), key});
        QVERIFY(writer.waitForStarted(deadline(30000)));

        // The first two commits are waited for before the clock starts, which keeps process start
        // and file creation out of the measured cycle.
        QVERIFY(readReportsUntil(writer, 2) >= 2);
        QElapsedTimer cycle;
        cycle.start();
        int lastCommitted = readReportsUntil(writer, 6);
        QVERIFY(lastCommitted >= 6);
        // Divides by the commits made since report 2. If reports 3 to 6 took 20 ms, one cycle is 5
        // ms, and a phase of 0.4 then sleeps 2000 microseconds before the kill.
        const qint64 cycleNanoseconds = cycle.nsecsElapsed() / (lastCommitted - 2);
        QThread::usleep(static_cast<unsigned long>(cycleNanoseconds * phase / 1000));
        writer.kill();
        QVERIFY(writer.waitForFinished(deadline(30000)));
        // Reports sent between the last read and the kill are still in the pipe. Without them
        // lastCommitted would be too low and a good value would look too new.
        while (writer.canReadLine())
            lastCommitted = writer.readLine().trimmed().toInt();

        SharedPreferencesPlugin preferences(databasePath());
        const PluginAnswer get = callPlugin(&preferences, QStringLiteral("get"), keyArgs(key));
        QVERIFY2(get.ok, qPrintable(get.message));
        const int found = churnSequence(get.value.toString());
        // One more than the last report is allowed because the writer commits first and reports
        // afterwards: a kill between the two leaves a stored value nobody heard of.
        QVERIFY2(found == lastCommitted || found == lastCommitted + 1,
                 qPrintable(QStringLiteral("round %1: found %2 after %3 committed")
                                .arg(round)
                                .arg(found)
                                .arg(lastCommitted)));
    }
}

void TestPreferences::schemaIsMigratedOnOpen_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("expectedCode");

    QTest::newRow("no file") << QStringList() << QString();
    QTest::newRow("empty file at version 0")
        << QStringList{QStringLiteral("PRAGMA user_version = 0")} << QString();
    // A version above the known one must stop the store, since it cannot know what the tables of
    // such a file mean.
    QTest::newRow("file of a newer release")
        << QStringList{QStringLiteral("PRAGMA user_version = 99")} << QStringLiteral("storage_error");
}

void TestPreferences::schemaIsMigratedOnOpen() {
    QFETCH(QStringList, before);
    QFETCH(QString, expectedCode);
    // Skipped for the row without a file, because even opening a connection could create one and
    // turn it into the next row's case.
    if (!before.isEmpty())
        rawExecute(databasePath(), before);

    // The same care applies to reading the version: a missing file counts as 0 without being
    // opened.
    const int versionBefore = QFile::exists(databasePath()) ? rawUserVersion(databasePath()) : 0;
    {
        SharedPreferencesPlugin preferences(databasePath());
        const PluginAnswer set =
            callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("k"), 5));
        QCOMPARE(set.code, expectedCode);
    }
    if (!expectedCode.isEmpty()) {
        // Besides refusing the write, the store must leave the version alone. Lowering 99 to its
        // own number would hide from the newer release that its file needs no migration.
        QCOMPARE(rawUserVersion(databasePath()), versionBefore);
        return;
    }
    QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
    // Opening an up-to-date file again must neither fail nor lose data.
    SharedPreferencesPlugin reopened(databasePath());
    QCOMPARE(callPlugin(&reopened, QStringLiteral("get"), keyArgs(QStringLiteral("k"))).value,
             QVariant(qlonglong(5)));
}

void TestPreferences::unopenableFileIsReported() {
    // A folder where the file should be: nothing can be read or written.
    QVERIFY(QDir().mkpath(databasePath()));
    // Construction goes through even though the file cannot be opened. The failure has to appear
    // in the answer to each call, with a message to show.
    SharedPreferencesPlugin preferences(databasePath());
    for (const char *method : {"get", "set", "keys"}) {
        const PluginAnswer answer =
            callPlugin(&preferences, QString::fromLatin1(method), setArgs(QStringLiteral("k"), 1));
        QCOMPARE(answer.code, QStringLiteral("storage_error"));
        QVERIFY(!answer.message.isEmpty());
    }
}

namespace {
// An invalid value is left out of the map altogether, so calls that take only a list and an id
// share this helper with those that write.
QVariantMap recordArgs(const QString &list, const QString &id, const QVariant &value = {}) {
    QVariantMap args{{QStringLiteral("key"), list}, {QStringLiteral("id"), id}};
    if (value.isValid())
        args.insert(QStringLiteral("value"), value);
    return args;
}

// A failed call yields a marker text rather than an empty list, so a test expecting no records
// cannot pass because of an error.
QStringList recordsOf(QObject *plugin, const QString &list) {
    const PluginAnswer answer = callPlugin(plugin, QStringLiteral("records"), keyArgs(list));
    return answer.ok ? answer.value.toStringList() : QStringList{QStringLiteral("<erreur>")};
}
} // namespace

// A signed-out account's e-mail and phone, removed from the store, are
// readable in neither the file nor its log once the log is written out:
// deleted rows are zeroed, not left in their pages' free space.
void TestPreferences::removedTextsLeaveTheFiles_data() {
    // The column holds the very method name under test. The first row works on a preference, the
    // other two on records, so both tables are covered.
    QTest::addColumn<QString>("removal");
    QTest::newRow("a key removed") << "remove";
    QTest::newRow("a record removed") << "removeRecord";
    QTest::newRow("a list cleared") << "clearRecords";
}

void TestPreferences::removedTextsLeaveTheFiles() {
    QFETCH(QString, removal);
    // Plain ASCII, so the bytes in the file would be the same as these and a simple search is
    // enough to find them.
    const QByteArray email = "awa.kone.sortie@exemple.ci";
    const QByteArray phone = "+2250708091011";
    const QString secret = QStringLiteral(R"({"user":{"email":"%1","phone":"%2"}})")
                               .arg(QString::fromLatin1(email), QString::fromLatin1(phone));
    const QString list = QStringLiteral("compte/notifications");
    SharedPreferencesPlugin preferences(databasePath());
    // What stays beside it, on the same pages.
    QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("app_theme_dark"), true)).ok);
    QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(QStringLiteral("compte/ventes"), "1", "Bissap")).ok);
    if (removal == u"remove") {
        QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(QStringLiteral("compte/apicache_/auth/me"), secret)).ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("remove"), keyArgs(QStringLiteral("compte/apicache_/auth/me"))).ok);
    } else {
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "n1", secret)).ok);
        // Two records with the same secret: the second must not survive the removal of the first,
        // and clearing has more than one row to erase.
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "n2", secret)).ok);
        if (removal == u"removeRecord") {
            QVERIFY(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(list, "n1")).ok);
            QVERIFY(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(list, "n2")).ok);
        } else {
            QVERIFY(callPlugin(&preferences, QStringLiteral("clearRecords"), keyArgs(list)).ok);
        }
    }
    // Comes after the removals and before the files are read. Removing alone may leave old page
    // contents in the write-ahead log until it is written back.
    const PluginAnswer forgotten = callPlugin(&preferences, QStringLiteral("forgetRemoved"));
    QVERIFY2(forgotten.ok, qPrintable(forgotten.message));

    // The files as the device holds them, the store still open.
    for (const QString &name : {databasePath(), databasePath() + QStringLiteral("-wal")}) {
        QFile file(name);
        // The log file exists only in some states of the database, and one that is missing holds
        // nothing to search.
        if (!file.exists())
            continue;
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(email), qPrintable(name));
        QVERIFY2(!bytes.contains(phone), qPrintable(name));
    }
    // What stays is still there.
    QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs(QStringLiteral("app_theme_dark"))).value,
             QVariant(true));
}


void TestPreferences::fileThatIsNotADatabaseIsReportedAndKept_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedCode");

    // Zero bytes is what SQLite itself takes for a new database, so this row must succeed and end
    // at the current schema version.
    QTest::newRow("empty file becomes a store") << QByteArray() << QString();
    QTest::newRow("text file") << QByteArray("caisse=bar\ntheme=sombre\n").repeated(200)
                               << QStringLiteral("storage_error");
    // The length 16 takes in the literal's closing NUL, which belongs to SQLite's header. The file
    // passes a glance at its first bytes and fails on the rest of its 8192.
    QTest::newRow("database header over garbage")
        << QByteArray("SQLite format 3", 16) + QByteArray(8192 - 16, '\xa5') << QStringLiteral("storage_error");
}

// A damaged file is reported on every call and never overwritten: what it
// still holds may be saved by hand.
void TestPreferences::fileThatIsNotADatabaseIsReportedAndKept() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedCode);
    QFile file(databasePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    {
        SharedPreferencesPlugin preferences(databasePath());
        // One set of arguments serves all four methods, each picking what it needs. Both writing
        // calls are included, because they are the ones that could overwrite the file.
        for (const char *method : {"get", "set", "keys", "putRecord"}) {
            const PluginAnswer answer = callPlugin(&preferences, QString::fromLatin1(method),
                                                   recordArgs(QStringLiteral("k"), QStringLiteral("1"), QStringLiteral("v")));
            QCOMPARE(answer.code, expectedCode);
            // The French message, then SQLite's reason.
            const QString prefix = QStringLiteral("Erreur des préférences : ");
            if (!expectedCode.isEmpty())
                QVERIFY2(answer.message.startsWith(prefix) && answer.message.size() > prefix.size(),
                         qPrintable(answer.message));
        }
    }
    if (expectedCode.isEmpty()) {
        QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
        return;
    }
    // Read after the plugin's block has ended, so anything written while closing the store would
    // show up as a difference too.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestPreferences::recordListsKeepOneRowPerRecordInOrder() {
    const QString list = QStringLiteral("acct/u1/offline_write_queue");
    {
        SharedPreferencesPlugin preferences(databasePath());
        // The ids are deliberately not in numeric order. Records keep the order in which they were
        // first put, here 30, 10, 20, and the id plays no part in it.
        for (const char *id : {"30", "10", "20"})
            QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                               recordArgs(list, QString::fromLatin1(id), QStringLiteral("v%1").arg(id)))
                        .ok);
        // A changed record keeps its place; a removed one leaves the others in order.
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "10", "v10 bis")).ok);
        // Removing a record that is there and one that is not are both successes, so a repeated
        // removal does no harm.
        QVERIFY(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(list, "30")).ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(list, "absent")).ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "40", "v40")).ok);
        // From 30, 10, 20: 10 changes its text in place, 30 goes, and 40 is added at the end,
        // which leaves 10, 20, 40.
        QCOMPARE(recordsOf(&preferences, list), (QStringList{"v10 bis", "v20", "v40"}));
        // Another account's list of the same name is another list.
        QCOMPARE(recordsOf(&preferences, QStringLiteral("acct/u2/offline_write_queue")), QStringList());
    }
    // Every change was committed on its own: a new process reads them all.
    SharedPreferencesPlugin reopened(databasePath());
    QCOMPARE(recordsOf(&reopened, list), (QStringList{"v10 bis", "v20", "v40"}));
}

// An empty id and a value that is not text, here the integer 5, are both refused before storage.
// The final read confirms that no half-formed row was left.
void TestPreferences::recordCallsWithoutIdOrTextAreRefused() {
    SharedPreferencesPlugin preferences(databasePath());
    const QString list = QStringLiteral("offline_write_queue");
    QCOMPARE(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "", "v")).code,
             QStringLiteral("invalid_argument"));
    QCOMPARE(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "1", 5)).code,
             QStringLiteral("invalid_argument"));
    QCOMPARE(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(list, "")).code,
             QStringLiteral("invalid_argument"));
    QCOMPARE(recordsOf(&preferences, list), QStringList());
}

void TestPreferences::listsKeptAsOneTextMoveToRowsOnce() {
    // The ids run 2 then 1, so rows sorted by id instead of by place in the list would be noticed.
    const QString queued = QStringLiteral(R"([{"id":"2","method":"POST"},{"id":"1","method":"PATCH"}])");
    // This is the whole schema at version 1: there is no records table yet, so the store must
    // create it and fill it in the same opening.
    rawExecute(
        databasePath(),
        {QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"),
         QStringLiteral("INSERT INTO prefs VALUES ('acct/u1/offline_write_queue', 'string', '%1')")
             .arg(queued),
         QStringLiteral("INSERT INTO prefs VALUES ('offline_write_queue', 'string', '[]')"),
         QStringLiteral("INSERT INTO prefs VALUES ('acct/u2/offline_write_queue', 'string', '[{\"id\":3}]')"),
         QStringLiteral(
             "INSERT INTO prefs VALUES ('acct/u3/offline_write_queue', 'string', '{pas une liste')"),
         QStringLiteral("INSERT INTO prefs VALUES ('acct/u1/autre_liste', 'string', '%1')").arg(queued),
         QStringLiteral("PRAGMA user_version = 1")});
    // The first pass migrates. The second opens a file already up to date and must find the same
    // rows, neither moved again nor doubled.
    for (int opening = 0; opening < 2; ++opening) {
        SharedPreferencesPlugin preferences(databasePath());
        QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
        // Moved: one row per record in list order, and the old text is gone.
        QCOMPARE(recordsOf(&preferences, QStringLiteral("acct/u1/offline_write_queue")),
                 (QStringList{R"({"id":"2","method":"POST"})", R"({"id":"1","method":"PATCH"})"}));
        QVERIFY(!callPlugin(&preferences, QStringLiteral("get"), keyArgs("acct/u1/offline_write_queue"))
                     .value.isValid());
        // A list stored as "[]" is moved as well: it gives no rows, yet its text is removed like
        // that of any other list.
        QVERIFY(
            !callPlugin(&preferences, QStringLiteral("get"), keyArgs("offline_write_queue")).value.isValid());
        // Unreadable ones stay as they were, for their loader to report.
        QCOMPARE(
            callPlugin(&preferences, QStringLiteral("get"), keyArgs("acct/u2/offline_write_queue")).value,
            QVariant(QStringLiteral(R"([{"id":3}])")));
        QCOMPARE(
            callPlugin(&preferences, QStringLiteral("get"), keyArgs("acct/u3/offline_write_queue")).value,
            QVariant(QStringLiteral("{pas une liste")));
        // A queued write with the number 3 as its id is not accepted as a record, so no rows are
        // made and the text stays. The sales lists further down do accept whole-number ids.
        QCOMPARE(recordsOf(&preferences, QStringLiteral("acct/u2/offline_write_queue")), QStringList());
        // Other keys are not lists of this kind.
        QCOMPARE(callPlugin(&preferences, QStringLiteral("get"), keyArgs("acct/u1/autre_liste")).value,
                 QVariant(queued));
    }
}

// The point of sale's lists, as a release at
// version 2 left them.
void TestPreferences::deviceListsMoveToRowsOnce_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("rows"); // empty: left as it was
    QTest::addColumn<QStringList>("ids");  // each row's id, in order

    QTest::newRow("registers")
        << QStringLiteral("acct/u1/pos_caisses")
        << QStringLiteral(R"([{"id":"default","nom":"Caisse principale"},{"id":"bar","nom":"Bar"}])")
        << QStringList{R"({"id":"default","nom":"Caisse principale"})", R"({"id":"bar","nom":"Bar"})"}
        << QStringList{"default", "bar"};
    // The rows keep the order of the stored text, newest or not: v2 comes before v1 because it was
    // first in the array.
    QTest::newRow("one register's sales")
        << QStringLiteral("acct/u1/pos_ventes_bar")
        << QStringLiteral(R"([{"id":"v2","total":5},{"id":"v1","total":3}])")
        << QStringList{R"({"id":"v2","total":5})", R"({"id":"v1","total":3})"} << QStringList{"v2", "v1"};
    // Neighbours above 2^53, which one double cannot tell apart.
    QTest::newRow("whole-number ids above 2^53 keep their digits")
        << QStringLiteral("acct/u1/pos_ventes_bar")
        << QStringLiteral(R"([{"id":12345678901234567,"total":5},{"id":12345678901234568,"total":3}])")
        << QStringList{R"({"id":12345678901234567,"total":5})", R"({"id":12345678901234568,"total":3})"}
        << QStringList{"12345678901234567", "12345678901234568"};
    QTest::newRow("older single-register sales, outside any account")
        << QStringLiteral("pos_ventes") << QStringLiteral(R"([{"id":"old1"}])")
        << QStringList{R"({"id":"old1"})"} << QStringList{"old1"};
    QTest::newRow("not a list") << QStringLiteral("acct/u1/pos_caisses") << QStringLiteral("{pas une liste")
                                << QStringList() << QStringList();
    // One record without an id keeps the whole list as text. Moving only v1 would split the list
    // between two places and lose track of the other sale.
    QTest::newRow("a record without id")
        << QStringLiteral("acct/u1/pos_ventes_default") << QStringLiteral(R"([{"id":"v1"},{"total":3}])")
        << QStringList() << QStringList();
    // 1e19 exceeds the signed 64-bit maximum of about 9.22e18, so no exact id can be made of it
    // and the list is left whole.
    QTest::newRow("an id beyond 64 bits")
        << QStringLiteral("acct/u1/pos_ventes_default") << QStringLiteral(R"([{"id":"v1"},{"id":1e19}])")
        << QStringList() << QStringList();
    // After "pos_ventes" the key must end or go on with an underscore. A loose match on the
    // beginning would swallow this unrelated preference.
    QTest::newRow("a key that only looks alike")
        << QStringLiteral("acct/u1/pos_ventesx") << QStringLiteral(R"([{"id":"v1"}])") << QStringList()
        << QStringList();
}

void TestPreferences::deviceListsMoveToRowsOnce() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, ids);
    const QString schemaAtVersion2[] = {
        QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
                       "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX records_by_id ON records (list, id)")};
    QString quotedText = stored;
    // An apostrophe ends an SQL text, so each one is doubled before the value is pasted into the
    // INSERT statement.
    quotedText.replace(QLatin1Char('\''), QLatin1String("''"));
    rawExecute(databasePath(),
               {schemaAtVersion2[0], schemaAtVersion2[1], schemaAtVersion2[2],
                QStringLiteral("INSERT INTO prefs VALUES ('%1', 'string', '%2')").arg(key, quotedText),
                QStringLiteral("PRAGMA user_version = 2")});
    for (int opening = 0; opening < 2; ++opening) {
        SharedPreferencesPlugin preferences(databasePath());
        QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
        QCOMPARE(recordsOf(&preferences, key), rows);
        const QVariant left = callPlugin(&preferences, QStringLiteral("get"), keyArgs(key)).value;
        // Either the rows exist or the old text does, never both. An empty rows column says that
        // the text must be untouched, character for character.
        if (rows.isEmpty())
            QCOMPARE(left, QVariant(stored));
        else
            QVERIFY(!left.isValid());
        // Moved records change one row at a time like any other list's.
        if (!rows.isEmpty() && opening == 0) {
            // Done in the first pass only and added to the expected rows, so the second pass also
            // proves that reopening keeps a record added after the migration.
            QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(key, "neuf", "{}")).ok);
            rows.append(QStringLiteral("{}"));
        }
    }
    // Each moved record answers to its own id, and to no other's.
    SharedPreferencesPlugin preferences(databasePath());
    // Removes the ids in order and expects exactly the first rows to go. For the registers,
    // removing "default" leaves "bar" and "{}", then removing "bar" leaves "{}". If two long ids
    // had been rounded to one number, the wrong rows would disappear.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        QVERIFY(callPlugin(&preferences, QStringLiteral("removeRecord"), recordArgs(key, ids.at(i))).ok);
        QCOMPARE(recordsOf(&preferences, key), rows.mid(i + 1));
    }
}

// The notification history, as a release at version 3 left it. A moved
// history, even an empty one, is marked started beside it.
void TestPreferences::notificationsMoveToRowsOnce_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("rows"); // empty with `moved` false: left as it was
    // Needed because an empty rows column has two meanings here: a cleared history that was moved,
    // and a text that could not be moved.
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("startedKey");

    // Both a quoted id and a bare number are accepted in one history, and each row keeps its
    // record as it was written, the number still without quotes.
    QTest::newRow("text and whole-number ids")
        << QStringLiteral("acct/u1/app_notifications")
        << QStringLiteral(R"([{"id":"1765706400000001","titre":"B"},{"id":1765706400000000,"titre":"A"}])")
        << QStringList{R"({"id":"1765706400000001","titre":"B"})", R"({"id":1765706400000000,"titre":"A"})"}
        << true << QStringLiteral("acct/u1/app_notifications_started");
    // The history has no rows after the move, so the started mark is the one thing that tells it
    // from a history that never existed.
    QTest::newRow("cleared history") << QStringLiteral("acct/u1/app_notifications") << QStringLiteral("[]")
                                     << QStringList() << true
                                     << QStringLiteral("acct/u1/app_notifications_started");
    QTest::newRow("outside any account")
        << QStringLiteral("app_notifications") << QStringLiteral(R"([{"id":"7"}])")
        << QStringList{R"({"id":"7"})"} << true << QStringLiteral("app_notifications_started");
    QTest::newRow("not a list") << QStringLiteral("acct/u1/app_notifications")
                                << QStringLiteral("{pas une liste") << QStringList() << false
                                << QStringLiteral("acct/u1/app_notifications_started");
    QTest::newRow("id beyond 64 bits")
        << QStringLiteral("acct/u1/app_notifications") << QStringLiteral(R"([{"id":"1"},{"id":1e19}])")
        << QStringList() << false << QStringLiteral("acct/u1/app_notifications_started");
    // 12.5 is a number but not a whole one, so it gives no usable id. The text stays and no
    // started mark is written.
    QTest::newRow("fractional id") << QStringLiteral("acct/u1/app_notifications")
                                   << QStringLiteral(R"([{"id":12.5}])") << QStringList() << false
                                   << QStringLiteral("acct/u1/app_notifications_started");
}

void TestPreferences::notificationsMoveToRowsOnce() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(bool, moved);
    QFETCH(QString, startedKey);
    const QString schemaAtVersion3[] = {
        QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
                       "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX records_by_id ON records (list, id)")};
    // The statements run in order: tables and index first, then the old text, and the version
    // last, so the store sees a complete file at version 3.
    rawExecute(databasePath(),
               {schemaAtVersion3[0], schemaAtVersion3[1], schemaAtVersion3[2],
                QStringLiteral("INSERT INTO prefs VALUES ('%1', 'string', '%2')").arg(key, stored),
                QStringLiteral("PRAGMA user_version = 3")});
    for (int opening = 0; opening < 2; ++opening) {
        SharedPreferencesPlugin preferences(databasePath());
        QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
        QCOMPARE(recordsOf(&preferences, key), rows);
        const QVariant left = callPlugin(&preferences, QStringLiteral("get"), keyArgs(key)).value;
        const QVariant started = callPlugin(&preferences, QStringLiteral("get"), keyArgs(startedKey)).value;
        // The mark and the removal of the old text go together: a moved history has the mark and
        // no text, one left alone has the text and no mark.
        if (moved) {
            QVERIFY(!left.isValid());
            QCOMPARE(started, QVariant(true));
        } else {
            QCOMPARE(left, QVariant(stored));
            QVERIFY(!started.isValid());
        }
        // Sign-out removes every row of the list at once.
        if (moved && opening == 1) {
            // Waits for the second pass, because clearing in the first would leave nothing to show
            // that the moved rows survive a reopening.
            QVERIFY(callPlugin(&preferences, QStringLiteral("clearRecords"), keyArgs(key)).ok);
            QCOMPARE(recordsOf(&preferences, key), QStringList());
        }
    }
}

// A till killed at random moments while it records 1 000 sales, then started
// again from the last sale it reported: every reported sale is there, once,
// and the file is whole.
void TestPreferences::killedSaleWriterLosesNoneAndDoublesNone() {
    constexpr int kSales = 1000;
    const QString list = QStringLiteral("acct/u1/pos_ventes_default");
    // A fixed seed gives the same goals and pauses on each run. Where a kill really falls still
    // depends on the timing of the processes.
    QRandomGenerator random(20261214);
    int reported = 0;
    int kills = 0;
    while (reported < kSales) {
        QProcess till;
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The writer is told to begin just after the last reported sale. One that was committed
        // but not reported before the kill is therefore sent a second time, which is where a
        // double could come from.
        till.start(QStringLiteral(HOST_TEST_HELPER), {QStringLiteral("sales"), databasePath(), list,
                                                       QString::number(reported + 1), QString::number(kSales)});
        QVERIFY(till.waitForStarted(deadline(30000)));
        // The first twelve writers are killed. Later ones run to the end, so the loop can reach
        // the last sale.
        const bool kill = kills < 12;
        if (kill) {
            // Aims 1 to 150 sales ahead and no further than the last. With 990 reported the goal
            // is at most 1000, since a higher one would never be reported.
            const int goal = std::min(kSales, reported + 1 + int(random.bounded(150)));
            // A writer that went quiet gives -1, and taking the larger number keeps that from
            // moving the restart point backwards.
            reported = std::max(reported, readReportsUntil(till, goal));
            QThread::usleep(random.bounded(3000)); // somewhere inside a later write
            till.kill();
            ++kills;
        }
        QVERIFY(till.waitForFinished(deadline(120000)));
        // Takes in the reports still in the pipe after the process has ended. For the writer that
        // is not killed, this is where its reports are read.
        while (till.canReadLine())
            reported = std::max(reported, till.readLine().trimmed().toInt());
        // Stops the test when the first writer reported nothing at all, instead of starting new
        // ones over and over.
        QVERIFY(reported > 0);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    {
        db.setDatabaseName(databasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // SQLite answers a single row reading "ok" when it finds no damage in the tables and
        // indexes.
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        // The ids are texts, so they are cast before comparing: as text the largest would be
        // "999". A count of 1000, 1000 distinct ids, a minimum of 1 and a maximum of 1000 together
        // leave room for neither a gap nor a double.
        QVERIFY(query.exec(QStringLiteral("SELECT count(*), count(DISTINCT id), min(CAST(id AS INTEGER)),"
                                          " max(CAST(id AS INTEGER)) FROM records WHERE list = '%1'").arg(list)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), kSales);
        QCOMPARE(query.value(1).toInt(), kSales);
        QCOMPARE(query.value(2).toInt(), 1);
        QCOMPARE(query.value(3).toInt(), kSales);
        db.close();
    }
    // This handle was made outside the block and still refers to the connection. Assigning an
    // empty one lets go of it before the connection is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// Two writers of one sale's keys (its receipt, its cancellation, its push
// mark) keep each other's change; an absent sale is not made up.
void TestPreferences::patchesSetOnlyTheirKeys() {
    SharedPreferencesPlugin preferences(databasePath());
    const QString list = QStringLiteral("acct/u1/pos_ventes_bar");
    QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                       {{"key", list}, {"id", "v1"}, {"value", R"({"id":"v1","total":500,"synced":false})"}})
                .ok);
    // Sends a single patch and returns the whole answer, whose value is the number of records that
    // were changed.
    const auto patch = [&](const QString &id, const QString &keys) {
        return callPlugin(&preferences, QStringLiteral("patchRecords"),
                          {{"key", list}, {"patches", QVariantList{QVariantMap{{"id", id}, {"value", keys}}}}});
    };
    QCOMPARE(patch("v1", R"({"recuWaSent":true})").value.toInt(), 1);
    QCOMPARE(patch("v1", R"({"annule":true,"motifAnnulation":"doublon"})").value.toInt(), 1);
    QCOMPARE(patch("v1", R"({"synced":true})").value.toInt(), 1);
    // A patch for an unknown id counts 0 and creates nothing. The check for exactly one row below
    // would catch a record made out of the patch.
    QCOMPARE(patch("absente", R"({"synced":true})").value.toInt(), 0);
    const QStringList rows = recordsOf(&preferences, list);
    QCOMPARE(rows.size(), 1);
    // Parsed before comparing, so the order of keys after several merges does not matter. The
    // total, named in no patch, must still be 500.
    const QJsonObject sale = QJsonDocument::fromJson(rows.first().toUtf8()).object();
    QCOMPARE(sale.value("recuWaSent"), QJsonValue(true));
    QCOMPARE(sale.value("annule"), QJsonValue(true));
    QCOMPARE(sale.value("synced"), QJsonValue(true));
    QCOMPARE(sale.value("total"), QJsonValue(500));
}

namespace {
// An empty id or an invalid value is left out of the step. The row with a put that has no id
// depends on this to produce a step that cannot be read.
QVariantMap step(const QString &op, const QString &key, const QString &id = {}, const QVariant &value = {}) {
    QVariantMap step{{"op", op}, {"key", key}};
    if (!id.isEmpty())
        step.insert("id", id);
    if (value.isValid())
        step.insert("value", value);
    return step;
}
} // namespace

// A sale stored and its order emptied, with the mark of its id: lists and a
// preference in one batch. Every step lands, or, when one fails, is
// refused or finds a record it required absent, none does, even the steps
// before it; what is written is there after reopening the file.
void TestPreferences::batchAppliesEveryStepOrNone_data() {
    QTest::addColumn<QVariantList>("steps");
    QTest::addColumn<QVariant>("answer"); // true, false, or the error code
    QTest::addColumn<QStringList>("sales");
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QVariant>("mark");

    // These names and the contents before the batch are repeated in the test below. The two places
    // must agree, or the rows that expect no change would compare against the wrong start.
    const QString sales = QStringLiteral("acct/u1/pos_ventes_c1");
    const QString orders = QStringLiteral("acct/u1/pos_sessions_en_cours");
    const QString mark = QStringLiteral("acct/u1/pos_ids_vente_reserves");
    const QStringList salesBefore{R"({"id":"v1"})"};
    const QStringList ordersBefore{R"({"caisse":"c1","lignes":[1]})", R"({"caisse":"c2"})"};
    const QVariant markBefore(QStringLiteral("100"));

    // Steps see the effect of those before them and are applied in order. The patch replaces the
    // array [1] by [] whole, and removing the unknown "absente" does not count as a failure.
    QTest::newRow("every step") << QVariantList{step("absent", sales, "v2"),
                                                step("put", sales, "v2", R"({"id":"v2"})"),
                                                step("patch", orders, "c1", R"({"lignes":[]})"),
                                                step("remove", orders, "c2"),
                                                step("remove", orders, "absente"),
                                                step("set", mark, {}, QStringLiteral("200"))}
                                << QVariant(true) << QStringList{R"({"id":"v1"})", R"({"id":"v2"})"}
                                << QStringList{R"({"caisse":"c1","lignes":[]})"}
                                << QVariant(QStringLiteral("200"));
    // The order matters: c3 is put after the clear and therefore stays, while c1 and c2 are gone.
    // The mark ends up absent, hence the invalid value.
    QTest::newRow("a list cleared, a mark removed")
        << QVariantList{step("clear", orders), step("unset", mark),
                        step("put", orders, "c3", R"({"caisse":"c3"})")}
        << QVariant(true) << salesBefore << QStringList{R"({"caisse":"c3"})"} << QVariant();
    // c1 is removed before the condition is found false, so its return proves a rollback. An unmet
    // condition answers false, which is a normal result and not an error.
    QTest::newRow("a record required absent is there")
        << QVariantList{step("remove", orders, "c1"), step("absent", sales, "v1"),
                        step("put", sales, "v1", "{}")}
        << QVariant(false) << salesBefore << ordersBefore << markBefore;
    QTest::newRow("a record required present is there")
        << QVariantList{step("present", orders, "c2"), step("put", sales, "v2", R"({"id":"v2"})")}
        << QVariant(true) << QStringList{R"({"id":"v1"})", R"({"id":"v2"})"} << ordersBefore << markBefore;
    QTest::newRow("a record required present is missing")
        << QVariantList{step("put", sales, "v2", R"({"id":"v2"})"), step("present", orders, "c9"),
                        step("remove", orders, "c1")}
        << QVariant(false) << salesBefore << ordersBefore << markBefore;
    // The bad value sits in the last step, after two that would have worked. A map is no valid
    // preference, so the store gives up and undoes both.
    QTest::newRow("a step the store cannot write")
        << QVariantList{step("put", sales, "v2", R"({"id":"v2"})"), step("remove", orders, "c1"),
                        step("set", mark, {}, QVariantMap{{"pas", "une valeur"}})}
        << QVariant(QStringLiteral("storage_error")) << salesBefore << ordersBefore << markBefore;
    // A step that is malformed is reported as a wrong argument, unlike a well-formed one that the
    // store fails to write.
    QTest::newRow("a step that cannot be read")
        << QVariantList{step("put", sales, "v2", R"({"id":"v2"})"), step("put", orders, {}, "{}")}
        << QVariant(QStringLiteral("invalid_argument")) << salesBefore << ordersBefore << markBefore;
    QTest::newRow("an unknown step") << QVariantList{step("remove", orders, "c1"),
                                                     step("rename", orders, "c2")}
                                     << QVariant(QStringLiteral("invalid_argument")) << salesBefore
                                     << ordersBefore << markBefore;
}

void TestPreferences::batchAppliesEveryStepOrNone() {
    QFETCH(QVariantList, steps);
    QFETCH(QVariant, answer);
    const QString sales = QStringLiteral("acct/u1/pos_ventes_c1");
    const QString orders = QStringLiteral("acct/u1/pos_sessions_en_cours");
    const QString mark = QStringLiteral("acct/u1/pos_ids_vente_reserves");
    {
        SharedPreferencesPlugin preferences(databasePath());
        QVERIFY(
            callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(sales, "v1", R"({"id":"v1"})"))
                .ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                           recordArgs(orders, "c1", R"({"caisse":"c1","lignes":[1]})"))
                    .ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                           recordArgs(orders, "c2", R"({"caisse":"c2"})"))
                    .ok);
        QVERIFY(callPlugin(&preferences, QStringLiteral("set"), setArgs(mark, QStringLiteral("100"))).ok);
        const PluginAnswer batch = callPlugin(&preferences, QStringLiteral("batch"), {{"steps", steps}});
        // The column's type selects the check: true and false both come from a batch that was
        // carried through to an answer, while a text is the code of a failed one.
        if (answer.typeId() == QMetaType::Bool) {
            QVERIFY2(batch.ok, qPrintable(batch.message));
            QCOMPARE(batch.value, answer);
        } else {
            QCOMPARE(batch.code, answer.toString());
            QCOMPARE(batch.answerCount, 1);
        }
    }
    SharedPreferencesPlugin reopened(databasePath());
    // QTEST fetches the expected column by its name and compares, so these three columns need no
    // QFETCH of their own. The first instance is closed by now, so the rows come from the file.
    QTEST(recordsOf(&reopened, sales), "sales");
    QTEST(recordsOf(&reopened, orders), "orders");
    QTEST(callPlugin(&reopened, QStringLiteral("get"), keyArgs(mark)).value, "mark");
}

// Every list of a name's beginning that holds a record, in name order,
// whatever their lengths: an account's sales lists, its registers deleted
// or not, and none of another account's or of an emptied one.
void TestPreferences::listsAreFoundByTheBeginningOfTheirName() {
    SharedPreferencesPlugin preferences(databasePath());
    // Gives the list as many records as asked, with ids from 0 up. A failed check inside the
    // lambda leaves the lambda only, though the test is still marked as failed.
    const auto put = [&preferences](const QString &list, int records) {
        for (int i = 0; i < records; ++i)
            QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                               recordArgs(list, QString::number(i), QStringLiteral("{}")))
                        .ok);
    };
    // 300 records under one name must yield that name once. The search has to go from list to
    // list, not from row to row.
    put(QStringLiteral("acct/u1/pos_ventes_b"), 300);
    put(QStringLiteral("acct/u1/pos_ventes_é"), 1);
    put(QStringLiteral("acct/u1/pos_ventes"), 2);
    put(QStringLiteral("acct/u1/pos_ventesX"), 1);
    put(QStringLiteral("acct/u1/pos_vente"), 1);
    put(QStringLiteral("acct/u1/pos_ventes_vide"), 1);
    put(QStringLiteral("acct/u2/pos_ventes_c"), 1);
    // "pos_ventet" is just past the prefix, as t follows s, and "pos_vente" is just short of it.
    // They test both ends of the range searched.
    put(QStringLiteral("acct/u1/pos_ventet"), 1);
    QVERIFY(callPlugin(&preferences, QStringLiteral("clearRecords"),
                       keyArgs(QStringLiteral("acct/u1/pos_ventes_vide")))
                .ok);
    const PluginAnswer found = callPlugin(&preferences, QStringLiteral("listsWithPrefix"),
                                          {{"prefix", QStringLiteral("acct/u1/pos_ventes")}});
    QVERIFY2(found.ok, qPrintable(found.message));
    // The order is that of the character codes: the bare name first, then X, then the underscore,
    // with b before the accented letter.
    QCOMPARE(found.value.toStringList(),
             (QStringList{"acct/u1/pos_ventes", "acct/u1/pos_ventesX", "acct/u1/pos_ventes_b",
                          "acct/u1/pos_ventes_é"}));
    // No match is a success with an empty list, whereas a call without a prefix, below, is refused
    // rather than read as "all lists".
    QCOMPARE(callPlugin(&preferences, QStringLiteral("listsWithPrefix"), {{"prefix", QStringLiteral("acct/u3/")}})
                 .value.toStringList(),
             QStringList());
    QCOMPARE(callPlugin(&preferences, QStringLiteral("listsWithPrefix"), {}).code,
             QStringLiteral("invalid_argument"));
}

// Sales stored before their time was indexed get it on opening; a day is
// then read alone, in stored order.
void TestPreferences::aDayIsReadThroughItsTime() {
    // At this version the records table has neither a time nor a state beside the text, so both
    // must be worked out from the stored sales on opening.
    const QString schemaAtVersion4[] = {
        QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT NOT NULL, value TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE records (list TEXT NOT NULL, seq INTEGER NOT NULL, id TEXT NOT NULL, "
                       "value TEXT NOT NULL, PRIMARY KEY (list, seq)) WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX records_by_id ON records (list, id)")};
    // Sale a falls one second before the day, d exactly on its first moment and after b in the
    // list, and c is not JSON and so has no time to find.
    rawExecute(databasePath(),
               {schemaAtVersion4[0], schemaAtVersion4[1], schemaAtVersion4[2],
                QStringLiteral(R"(INSERT INTO records VALUES ('acct/u1/pos_ventes_default', 1, 'a', '{"id":"a","createdAt":"2026-07-13T23:59:59.000"}'))"),
                QStringLiteral(R"(INSERT INTO records VALUES ('acct/u1/pos_ventes_default', 2, 'b', '{"id":"b","createdAt":"2026-07-14T09:00:00.000"}'))"),
                QStringLiteral(R"(INSERT INTO records VALUES ('acct/u1/pos_ventes_default', 3, 'c', 'pas du json'))"),
                QStringLiteral(R"(INSERT INTO records VALUES ('acct/u1/pos_ventes_default', 4, 'd', '{"id":"d","createdAt":"2026-07-14T00:00:00.000"}'))"),
                QStringLiteral("PRAGMA user_version = 4")});
    SharedPreferencesPlugin preferences(databasePath());
    QCOMPARE(rawUserVersion(databasePath()), PreferencesStore::kSchemaVersion);
    // The time comes as a separate argument. The text itself has no createdAt, so e can be found
    // by day only through "at".
    QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                       {{"key", "acct/u1/pos_ventes_default"}, {"id", "e"}, {"value", R"({"id":"e"})"},
                        {"at", "2026-07-14T23:59:59.999"}})
                .ok);
    // The bounds are plain days and the end is left out. A text that goes on past the day, such as
    // midnight with its hours, sorts after the bare day, so the first moment is included.
    const PluginAnswer day = callPlugin(&preferences, QStringLiteral("recordsBetween"),
                                        {{"key", "acct/u1/pos_ventes_default"}, {"from", "2026-07-14"}, {"to", "2026-07-15"}});
    QVERIFY(day.ok);
    QStringList ids;
    for (const QString &row : day.value.toStringList())
        ids.append(QJsonDocument::fromJson(row.toUtf8()).object().value("id").toString());
    // b comes before d although d is earlier in the day: the rows follow their stored order, not
    // their time.
    QCOMPARE(ids, (QStringList{"b", "d", "e"}));
    // The sales stored before the state existed have theirs too.
    const PluginAnswer counts =
        callPlugin(&preferences, QStringLiteral("countByState"),
                   {{"key", "acct/u1/pos_ventes_default"}, {"states", QStringList{"attente", "illisible"}}});
    // a, b, d and the new e carry no flags and wait for their push, which makes 4. The text that
    // is not JSON is counted as unreadable instead of stopping the migration.
    QCOMPARE(counts.value.toMap(), (QVariantMap{{"attente", 4}, {"illisible", 1}}));
}

// The state follows from four flags, a missing one counting as false. synced alone gives
// "envoyee"; annule alone gives "annulee"; both together give "a_contrepasser" until syncReversed
// turns them into "annulee". syncAttempted matters only for a cancelled sale that is not synced,
// which becomes "a_reprendre".
void TestPreferences::salesAreFoundByTheirState_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state"); // "" for none

    const QString sales = QStringLiteral("acct/u1/pos_ventes_bar");
    QTest::newRow("new") << sales << R"({"id":"x","total":1})"
                         << "attente";
    QTest::newRow("new, flags written false")
        << sales << R"({"id":"x","synced":false,"annule":false,"syncReversed":false})"
        << "attente";
    QTest::newRow("sent") << sales << R"({"id":"x","synced":true})"
                          << "envoyee";
    QTest::newRow("cancelled before its push") << sales << R"({"id":"x","annule":true})"
                                               << "annulee";
    QTest::newRow("sent, then cancelled") << sales << R"({"id":"x","synced":true,"annule":true})"
                                          << "a_contrepasser";
    QTest::newRow("reversed") << sales << R"({"id":"x","synced":true,"annule":true,"syncReversed":true})"
                              << "annulee";
    QTest::newRow("attempted") << sales << R"({"id":"x","syncAttempted":true})"
                               << "attente";
    QTest::newRow("attempted, then cancelled") << sales << R"({"id":"x","syncAttempted":true,"annule":true})"
                                               << "a_reprendre";
    QTest::newRow("attempted, sent, then cancelled")
        << sales << R"({"id":"x","syncAttempted":true,"synced":true,"annule":true})"
        << "a_contrepasser";
    QTest::newRow("attempted, sent, cancelled and reversed")
        << sales << R"({"id":"x","syncAttempted":true,"synced":true,"annule":true,"syncReversed":true})"
        << "annulee";
    // The number 1 is not accepted for true. A flag that is present must be a JSON boolean, or the
    // sale is set apart instead of being guessed into a state.
    QTest::newRow("a flag that is not true or false") << sales << R"({"id":"x","synced":1})"
                                                      << "illisible";
    QTest::newRow("an attempt mark that is not true or false")
        << sales << R"({"id":"x","annule":true,"syncAttempted":"oui"})"
        << "illisible";
    // A flag present with null is not the same as a missing flag: the missing one reads as false,
    // this one makes the sale unreadable.
    QTest::newRow("a null flag") << sales << R"({"id":"x","annule":null})"
                                 << "illisible";
    QTest::newRow("not an object") << sales << R"([{"id":"x"}])"
                                   << "illisible";
    QTest::newRow("not JSON") << sales << "pas du json"
                              << "illisible";
    QTest::newRow("the older single register's list") << "pos_ventes"
                                                      << R"({"id":"x"})"
                                                      << "attente";
    // Lists that are not sales lists get no state at all, not even the unreadable one, so they
    // never appear in these counts.
    QTest::newRow("another list") << "acct/u1/offline_write_queue"
                                  << R"({"id":"x"})"
                                  << "";
}

// The store keeps each sale's state for the push beside it, from its own
// flags and through its changes; the waiting sales and the counts are read
// by state, a count only within a day when asked.
void TestPreferences::salesAreFoundByTheirState() {
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QString, state);
    // Holds each state named in the table, so a sale counted under a wrong one appears in the map
    // and fails the comparison.
    const QStringList every{"attente", "envoyee", "a_contrepasser", "a_reprendre", "annulee", "illisible"};
    SharedPreferencesPlugin preferences(databasePath());
    // Asked before and after the put, since a list exists only through its records.
    QCOMPARE(callPlugin(&preferences, QStringLiteral("hasRecords"), keyArgs(list)).value, QVariant(false));
    QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                       {{"key", list}, {"id", "x"}, {"value", text}, {"at", "2026-07-14T09:00:00.000"}})
                .ok);
    QCOMPARE(callPlugin(&preferences, QStringLiteral("hasRecords"), keyArgs(list)).value, QVariant(true));
    // Empty bounds leave the count open to all days; otherwise the first day is included and the
    // last one is not.
    const auto counts = [&](const QString &from, const QString &to) {
        return callPlugin(&preferences, QStringLiteral("countByState"),
                          {{"key", list}, {"states", every}, {"from", from}, {"to", to}})
            .value.toMap();
    };
    // States that count nothing are left out of the answer instead of being given as 0, so a
    // single entry is expected, or none for a list without states.
    const QVariantMap expected = state.isEmpty() ? QVariantMap() : QVariantMap{{state, 1}};
    QCOMPARE(counts(QString(), QString()), expected);
    QCOMPARE(counts("2026-07-14", "2026-07-15"), expected);
    QCOMPARE(counts("2026-07-15", "2026-07-16"), QVariantMap());
    const PluginAnswer found = callPlugin(&preferences, QStringLiteral("recordsInStates"),
                                          {{"key", list}, {"states", QStringList{state}}});
    QCOMPARE(found.value.toStringList(), state.isEmpty() ? QStringList() : QStringList{text});

    // A change of one flag moves the sale to its new state.
    if (state == QLatin1String("attente")) {
        // The patch touches the text alone, and the state kept beside it has to follow. Every
        // waiting row is an object with readable flags, so synced takes each of them to "envoyee".
        QCOMPARE(
            callPlugin(&preferences, QStringLiteral("patchRecords"),
                       {{"key", list},
                        {"patches", QVariantList{QVariantMap{{"id", "x"}, {"value", R"({"synced":true})"}}}}})
                .value.toInt(),
            1);
        QCOMPARE(counts(QString(), QString()), (QVariantMap{{"envoyee", 1}}));
    }
}

// The number at a path is summed per state within a day; what holds no
// number there, or is not JSON at all, is counted apart, never summed.
void TestPreferences::aDaysSalesAreSummedByTheStore() {
    SharedPreferencesPlugin preferences(databasePath());
    const QString list = QStringLiteral("acct/u1/pos_ventes_default");
    // Each entry is an id, a text and a time. f is stored at the first moment of the next day, so
    // it must stay out of the day's sum.
    const QList<std::array<QString, 3>> sales = {
        {"a", R"({"id":"a","total":1500})", "2026-07-14T08:00:00.000"},
        {"b", R"({"id":"b","total":2500.5,"synced":true})", "2026-07-14T09:00:00.000"},
        {"c", R"({"id":"c","total":900,"annule":true})", "2026-07-14T10:00:00.000"},
        {"d", R"({"id":"d","total":"mille"})", "2026-07-14T11:00:00.000"},
        {"e", "pas du json", "2026-07-14T12:00:00.000"},
        {"f", R"({"id":"f","total":7000})", "2026-07-15T00:00:00.000"},
    };
    for (const auto &[id, value, at] : sales)
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                           {{"key", list}, {"id", id}, {"value", value}, {"at", at}})
                    .ok);
    // "annulee" is not among the states asked for, so the cancelled sale c is absent from the
    // answer even though it falls within the day.
    const PluginAnswer day = callPlugin(&preferences, QStringLiteral("sumByState"),
                                        {{"key", list},
                                         {"states", QStringList{"attente", "envoyee", "illisible"}},
                                         {"path", "$.total"},
                                         {"from", "2026-07-14"},
                                         {"to", "2026-07-15"}});
    QVERIFY(day.ok);
    const QVariantMap sums = day.value.toMap();
    QCOMPARE(sums.keys(), (QStringList{"attente", "envoyee", "illisible"}));
    // Puts the three figures of a state in a fixed order: how many sales, the sum of their
    // numbers, and how many had no number at the path.
    const auto figures = [&](const char *state) {
        const QVariantMap sum = sums.value(state).toMap();
        return QList<double>{sum.value("count").toDouble(), sum.value("sum").toDouble(),
                             sum.value("notNumbers").toDouble()};
    };
    // a and d both wait, so the count is 2. Only a has a number, giving 1500, and the text "mille"
    // makes the third figure 1.
    QCOMPARE(figures("attente"), (QList<double>{2, 1500, 1}));
    QCOMPARE(figures("envoyee"), (QList<double>{1, 2500.5, 0}));
    // The text that is not JSON still counts as one sale, adds 0 to the sum and is reported as
    // having no number.
    QCOMPARE(figures("illisible"), (QList<double>{1, 0, 1}));

    // An event's sales alone, through the reservation's own indexed column;
    // a reservation id that is not a text, or an unreadable record, is
    // none; a cancelled sale is in its own state.
    const QList<std::array<QString, 3>> linked = {
        {"g", R"({"id":"g","total":4000,"reservationId":"r1"})", "2026-07-16T08:00:00.000"},
        {"h", R"({"id":"h","total":6000,"reservationId":"r1","synced":true})", "2026-07-16T09:00:00.000"},
        {"i", R"({"id":"i","total":800,"reservationId":"r1","annule":true})", "2026-07-16T10:00:00.000"},
        {"j", R"({"id":"j","total":9000,"reservationId":"r2"})", "2026-07-16T11:00:00.000"},
        {"k", R"({"id":"k","total":700,"reservationId":1})", "2026-07-16T12:00:00.000"},
    };
    for (const auto &[id, value, at] : linked)
        QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"),
                           {{"key", list}, {"id", id}, {"value", value}, {"at", at}})
                    .ok);
    // No day is given, so the earlier sales are within reach as well and have to be kept out by
    // the match alone: they carry no reservation.
    const PluginAnswer event = callPlugin(&preferences, QStringLiteral("sumByState"),
                                          {{"key", list},
                                           {"states", QStringList{"attente", "envoyee", "annulee", "illisible"}},
                                           {"path", "$.total"},
                                           {"matchPath", "$.reservationId"},
                                           {"matchValue", "r1"}});
    QVERIFY(event.ok);
    const QVariantMap byState = event.value.toMap();
    // "illisible" was asked for and is missing because no unreadable sale matches r1. Sale k,
    // whose reservation is the number 1, and j, linked to r2, are not counted either.
    QCOMPARE(byState.keys(), (QStringList{"annulee", "attente", "envoyee"}));
    QCOMPARE(byState.value("attente").toMap().value("sum").toDouble(), 4000.0);
    QCOMPARE(byState.value("envoyee").toMap().value("sum").toDouble(), 6000.0);
    QCOMPARE(byState.value("annulee").toMap().value("sum").toDouble(), 800.0);
}

void TestPreferences::textsRoundTripExactly_data() {
    QTest::addColumn<QString>("text");

    // One NUL is in the middle and one at the very end, so both a text cut at the first and a
    // trimmed end would be noticed.
    QTest::newRow("NUL characters") << QStringLiteral("avant") + QChar(0) + QStringLiteral("après") + QChar(0);
    // Such characters take two units in a QString and four bytes in UTF-8, so a limit to
    // three-byte sequences or a split pair would damage them.
    QTest::newRow("characters beyond the BMP") << QStringLiteral("Garba 🐟🌶️ 𝄞 𠀋 fin");
    // A text pasted from a file saved with a byte order mark starts with one.
    QTest::newRow("leading U+FEFF") << QChar(0xFEFF) + QStringLiteral("Client importé");
    QTest::newRow("very long text")
        << QStringLiteral("Attiéké 1 500 F CFA 🍲 ; ").repeated(200000); // ~5 MB once stored
}

// Every text goes in and comes back character for character: as a
// preference, as a record and as the record's id (the same id must find the
// same record again rather than add a second one).
void TestPreferences::textsRoundTripExactly() {
    QFETCH(QString, text);
    const QString list = QStringLiteral("acct/u1/app_notifications");
    {
        SharedPreferencesPlugin writer(databasePath());
        QVERIFY(callPlugin(&writer, QStringLiteral("set"), setArgs(QStringLiteral("k"), text)).ok);
        // The same id is used twice with different texts. If it did not match itself after
        // storage, there would be two records below; one holding the second text shows a proper
        // replacement.
        for (const QString &value : {QStringLiteral("premier"), text})
            QVERIFY(callPlugin(&writer, QStringLiteral("putRecord"), recordArgs(list, text, value)).ok);
    }
    SharedPreferencesPlugin reader(databasePath());
    const PluginAnswer get = callPlugin(&reader, QStringLiteral("get"), keyArgs(QStringLiteral("k")));
    QVERIFY(get.value.toString() == text); // QCOMPARE would print megabytes
    const QStringList records = recordsOf(&reader, list);
    QCOMPARE(records.size(), 1);
    QVERIFY(records.first() == text);
}

// Sequence numbers are 64-bit: a list numbered past 2^32 (a file written by
// another tool, or a very long history) still appends after its last row and
// patches the row it names.
void TestPreferences::listsWithSequencesBeyond32BitsKeepWorking() {
    { SharedPreferencesPlugin creator(databasePath()); }
    const QString list = QStringLiteral("acct/u1/pos_ventes_bar");
    // 4294967296 is 2^32, one past what 32 bits hold. 9007199254740993 is 2^53 + 1, which a double
    // rounds to its even neighbour, so a sequence passed through either type would point to
    // another row.
    rawExecute(databasePath(),
               {QStringLiteral(R"(INSERT INTO records (list, seq, id, value) VALUES ('%1', 4294967296, 'a', '{"id":"a"}'))")
                    .arg(list),
                QStringLiteral(R"(INSERT INTO records (list, seq, id, value) VALUES ('%1', 9007199254740993, 'b', '{"id":"b"}'))")
                    .arg(list)});
    SharedPreferencesPlugin preferences(databasePath());
    QVERIFY(callPlugin(&preferences, QStringLiteral("putRecord"), recordArgs(list, "c", R"({"id":"c"})")).ok);
    const PluginAnswer patch = callPlugin(
        &preferences, QStringLiteral("patchRecords"),
        {{"key", list},
         {"patches", QVariantList{QVariantMap{{"id", "a"}, {"value", R"({"vu":1})"}},
                                  QVariantMap{{"id", "b"}, {"value", R"({"vu":2})"}}}}});
    // Both patches must find their row by its exact sequence. A shortened number would miss it, or
    // change a row that was not meant.
    QCOMPARE(patch.value.toInt(), 2);
    QCOMPARE(recordsOf(&preferences, list),
             (QStringList{R"({"id":"a","vu":1})", R"({"id":"b","vu":2})", R"({"id":"c"})"}));

    int lastSeq = 0;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    {
        db.setDatabaseName(databasePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The comparison is made in SQL, so the large number does not have to pass through any Qt
        // type. The new record must be numbered one past the highest, and lastSeq receives 1 if
        // that holds.
        QVERIFY(query.exec(QStringLiteral("SELECT max(seq) = 9007199254740994 FROM records")) && query.next());
        lastSeq = query.value(0).toInt();
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    // Checked after the connection is removed, so a wrong number does not leave "check"
    // registered.
    QCOMPARE(lastSeq, 1);
}

// A statement compiled once is handed to the next user of the same text:
// it must come without the last user's parameters or place in its rows,
// after a failure too, and two users of one text at once each get their own.
void TestPreferences::statementsUsedAgainStartClean() {
    SqliteDatabase db;
    QVERIFY(db.open(databasePath(), 1000));
    // SQLite allows NULL in a text primary key, which lets an insert without parameters succeed
    // further down.
    QVERIFY(db.execute("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER)"));
    const char *insert = "INSERT INTO t (k, v) VALUES (?, ?)";
    // IS matches NULL with NULL, where = would find nothing. That makes a forgotten parameter
    // visible: an unbound search must find the row whose key is NULL.
    const char *select = "SELECT v FROM t WHERE k IS ? ORDER BY v";
    for (const auto &[k, v] : {std::pair{"a", 1}, std::pair{"b", 2}}) {
        // Each statement object ends with its pass of the loop, which leaves the compiled insert
        // free for the next one with the same text.
        SqliteStatement add(db, insert);
        add.bind(1, QString::fromLatin1(k));
        add.bind(2, qint64(v));
        QVERIFY(add.run());
    }
    {
        SqliteStatement twice(db, insert); // the key is taken
        twice.bind(1, QStringLiteral("a"));
        twice.bind(2, qint64(9));
        // The duplicate key makes this run fail on purpose, so that the next user receives a
        // statement whose last run ended in an error.
        QVERIFY(!twice.run());
    }
    {
        SqliteStatement after(db, insert); // unbound: NULL key, NULL value
        // With "a" and 9 still bound, this would hit the same duplicate key again. Success shows
        // that the parameters were cleared after the failure.
        QVERIFY(after.run());
    }
    {
        SqliteStatement read(db, select);
        read.bind(1, QStringLiteral("a"));
        QVERIFY(read.next()); // left in the middle of its rows
        QCOMPARE(read.integer(0), 1);
    }
    // Left unbound on purpose. With "a" remaining from the last reader it would return 1; clean,
    // it finds the NULL key, whose NULL value reads as 0.
    SqliteStatement outer(db, select);
    QVERIFY(outer.next()); // no parameter left from before: the NULL key's row
    QCOMPARE(outer.integer(0), 0);
    QVERIFY(!outer.next());
    // next returns false at the end of the rows and after an error alike, so failed is asked to
    // tell the two apart.
    QVERIFY(!outer.failed());
    SqliteStatement outerAgain(db, select);
    outerAgain.bind(1, QStringLiteral("b"));
    {
        // This text is already held by two live statements, so inner needs one of its own. Sharing
        // would replace "b" by "a" under outerAgain.
        SqliteStatement inner(db, select); // the same text while the others are in use
        inner.bind(1, QStringLiteral("a"));
        QVERIFY(inner.next());
        QCOMPARE(inner.integer(0), 1);
        // Stepped while inner still stands on its row. It must give 2 for "b", and inner must then
        // reach its own end undisturbed.
        QVERIFY(outerAgain.next());
        QCOMPARE(outerAgain.integer(0), 2);
        QVERIFY(!inner.next());
    }
    QVERIFY(!outerAgain.next());
    QVERIFY(!outerAgain.failed());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// here because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_host_preferences.moc"
