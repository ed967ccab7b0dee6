// Each family of readers (ZELKA_FUZZ_TARGETS) against its seed records, the
// inputs fuzzing once stopped on, and a few thousand mutations of them drawn
// from a fixed seed: what libFuzzer explores at length, replayed in seconds
// under the sanitizers of every test run.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include ZELKA_FUZZ_TARGETS_HEADER
#include "record_mutator.h"

namespace {
const QString kRoot = QStringLiteral(ZELKA_FUZZ_DIR);
constexpr int kMutations = 6000;

QByteArray contentOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList filesIn(const QString &dir) {
    QStringList paths;
    const QDir folder(dir);
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        if (name != QLatin1String(".gitkeep"))
            paths.append(folder.filePath(name));
    return paths;
}

QString seedsOf(const FuzzTarget &target) {
    return kRoot + QStringLiteral("/corpus/") + QLatin1String(target.name);
}

QString regressionsOf(const FuzzTarget &target) {
    return kRoot + QStringLiteral("/regressions/") + QLatin1String(target.name);
}
} // namespace

class RecordReadersFuzzTest : public QObject {
    Q_OBJECT

    void targets() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < ZELKA_FUZZ_TARGETS().size(); ++i)
            QTest::newRow(ZELKA_FUZZ_TARGETS().at(i).name) << i;
    }

  private slots:
    // The seeds stay records their readers take: a mutation of a refused
    // seed would explore nothing past the first check.
    void seedsAreRecordsOfTheirKind_data() { targets(); }
    void seedsAreRecordsOfTheirKind() {
        QFETCH(int, index);
        const FuzzTarget &target = ZELKA_FUZZ_TARGETS().at(index);
        const QStringList seeds = filesIn(seedsOf(target));
        QVERIFY2(!seeds.isEmpty(), qPrintable(seedsOf(target)));
        for (const QString &path : seeds) {
            const FuzzOutcome outcome = target.run(contentOf(path));
            QVERIFY2(outcome.accepted > 0, qPrintable(QFileInfo(path).fileName() + " is taken by no reader"));
        }
    }

    // One row per input, so that each says for itself what it does.
    void seedsAndRegressionsPass_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        for (int i = 0; i < ZELKA_FUZZ_TARGETS().size(); ++i) {
            const FuzzTarget &target = ZELKA_FUZZ_TARGETS().at(i);
            for (const QString &path : filesIn(seedsOf(target)))
                QTest::addRow("%s/corpus/%s", target.name, qPrintable(QFileInfo(path).fileName()))
                    << i << path;
            for (const QString &path : filesIn(regressionsOf(target)))
                QTest::addRow("%s/regressions/%s", target.name, qPrintable(QFileInfo(path).fileName()))
                    << i << path;
        }
    }
    void seedsAndRegressionsPass() {
        QFETCH(int, index);
        QFETCH(QString, path);
        const FuzzOutcome outcome = ZELKA_FUZZ_TARGETS().at(index).run(contentOf(path));
        QVERIFY2(outcome.problem.isEmpty(), qPrintable(outcome.problem));
    }

    void mutationsPass_data() { targets(); }
    void mutationsPass() {
        QFETCH(int, index);
        const FuzzTarget &target = ZELKA_FUZZ_TARGETS().at(index);
        QList<QByteArray> seeds;
        for (const QString &path : filesIn(seedsOf(target)) + filesIn(regressionsOf(target)))
            seeds.append(contentOf(path));
        RecordMutator mutator(20260714, seeds);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kMutations; ++i) {
            const QByteArray input = mutator.next();
            const FuzzOutcome outcome = target.run(input);
            QVERIFY2(outcome.problem.isEmpty(),
                     qPrintable(outcome.problem + "\ninput: " + QString::fromUtf8(input)));
        }
        qInfo("%s: %d mutations in %lld ms", target.name, kMutations, clock.elapsed());
    }
};

QTEST_MAIN(RecordReadersFuzzTest)
#include "tst_record_readers_fuzz.moc"
