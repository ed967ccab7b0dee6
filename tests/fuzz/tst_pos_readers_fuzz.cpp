// The point of sale's record readers against their seed records, the inputs
// fuzzing once stopped on, and a few thousand mutations of them drawn from a
// fixed seed: what libFuzzer explores at length, replayed in seconds under
// the sanitizers of every test run.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

#include "core/api/api_exception.h"
#include "features/pos/data/pos_records.h"
#include "features/pos/data/pos_sessions.h"
#include "pos_readers_fuzz.h"

namespace {
const QString kSeeds = QStringLiteral(ZELKA_POS_FUZZ_DIR "/corpus/pos_readers");
const QString kRegressions = QStringLiteral(ZELKA_POS_FUZZ_DIR "/regressions/pos_readers");
constexpr int kMutations = 4000;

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

// The reader each seed is a record of, by the start of its file name.
using Reader = std::function<void(const QJsonObject &)>;
template <typename T> Reader readerOf() {
    return [](const QJsonObject &object) { T::fromJson(object); };
}

const QList<QPair<QString, Reader>> &readersByPrefix() {
    static const QList<QPair<QString, Reader>> readers{
        {"caisse", readerOf<Caisse>()},
        {"serveur", readerOf<Serveur>()},
        {"produit", readerOf<Produit>()},
        {"ligne_panier", readerOf<LignePanier>()},
        {"remise", readerOf<Remise>()},
        {"paiement", readerOf<PaiementLigne>()},
        {"ligne_vente", readerOf<LigneVente>()},
        {"ventes_liste", readerOf<Vente>()},
        {"vente", readerOf<Vente>()},
        {"cmd_ligne", readerOf<CmdLigne>()},
        {"table", readerOf<TableResto>()},
        {"client", readerOf<PosClient>()},
        {"ticket", readerOf<PosTicket>()},
        {"session", readerOf<PosSession>()},
    };
    return readers;
}

} // namespace

class PosReadersFuzzTest : public QObject {
    Q_OBJECT
  private slots:
    // The seeds stay records their reader takes: a mutation of a refused
    // seed would explore nothing past the first check.
    void seedsAreRecordsOfTheirKind() {
        const QStringList seeds = filesIn(kSeeds);
        QVERIFY(seeds.size() >= readersByPrefix().size());
        QSet<QString> kinds;
        for (const QString &path : seeds) {
            const QString name = QFileInfo(path).fileName();
            const auto reader = std::find_if(
                readersByPrefix().begin(), readersByPrefix().end(),
                [&name](const QPair<QString, Reader> &entry) { return name.startsWith(entry.first); });
            QVERIFY2(reader != readersByPrefix().end(), qPrintable(name + " names no record"));
            kinds.insert(reader->first);
            const QJsonDocument doc = QJsonDocument::fromJson(contentOf(path));
            QVERIFY2(doc.isObject() || doc.isArray(), qPrintable(name));
            const QJsonArray records = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
            for (const QJsonValue &record : records) {
                try {
                    reader->second(record.toObject());
                } catch (const FormatError &error) {
                    QFAIL(qPrintable(name + ": " + QString::fromUtf8(error.what())));
                }
            }
        }
        QCOMPARE(kinds.size(), readersByPrefix().size()); // one seed of each kind at least
    }

    void seedsAndRegressionsPass() {
        const QStringList files = filesIn(kSeeds) + filesIn(kRegressions);
        for (const QString &path : files) {
            const QString problem = fuzzPosReaders(contentOf(path));
            QVERIFY2(problem.isEmpty(), qPrintable(QFileInfo(path).fileName() + ": " + problem));
        }
    }

    void mutationsPass() {
        QList<QByteArray> seeds;
        for (const QString &path : filesIn(kSeeds) + filesIn(kRegressions))
            seeds.append(contentOf(path));
        RecordMutator mutator(20260714, seeds);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kMutations; ++i) {
            const QByteArray input = mutator.next();
            const QString problem = fuzzPosReaders(input);
            QVERIFY2(problem.isEmpty(), qPrintable(problem + "\ninput: " + QString::fromUtf8(input)));
        }
        qInfo("%d mutations in %lld ms", kMutations, clock.elapsed());
    }
};

QTEST_GUILESS_MAIN(PosReadersFuzzTest)
#include "tst_pos_readers_fuzz.moc"
