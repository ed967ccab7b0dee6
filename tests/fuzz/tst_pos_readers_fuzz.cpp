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
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>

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

// Draws changes of a seed: bytes flipped, cut, copied or spliced from
// another seed, and whole values of its JSON replaced by figures and texts
// at the edges of what a reader takes.
class Mutator {
  public:
    Mutator(quint32 seed, QList<QByteArray> seeds) : m_rng(seed), m_seeds(std::move(seeds)) {}

    QByteArray next() {
        QByteArray input = m_seeds.at(int(m_rng.bounded(quint32(m_seeds.size()))));
        const int rounds = 1 + int(m_rng.bounded(3u));
        for (int i = 0; i < rounds; ++i)
            input = m_rng.bounded(3u) == 0 ? mutateBytes(input) : mutateJson(input);
        return input;
    }

  private:
    int below(qsizetype n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }

    static const QList<QByteArray> &tokens() {
        static const QList<QByteArray> list{"1e300",
                                            "-1e300",
                                            "1e10",
                                            "1e19",
                                            "2147483648",
                                            "-2147483649",
                                            "9007199254740993",
                                            "9223372036854775808",
                                            "-9223372036854775808",
                                            "100000000000",
                                            "100000000001",
                                            "0.5",
                                            "-0",
                                            "null",
                                            "true",
                                            "\"\"",
                                            "{}",
                                            "[]",
                                            ",",
                                            ":",
                                            "\"2026-07-14T12:00:00Z\"",
                                            "\"9999-12-31T23:59:59.999\""};
        return list;
    }

    QByteArray mutateBytes(QByteArray input) {
        switch (m_rng.bounded(5u)) {
        case 0: // one byte changed
            if (!input.isEmpty())
                input[below(input.size())] = char(m_rng.bounded(256u));
            break;
        case 1: // a token put in
            input.insert(below(input.size() + 1), tokens().at(below(tokens().size())));
            break;
        case 2: { // a stretch cut
            const int from = below(input.size());
            input.remove(from, below(input.size() - from) + 1);
            break;
        }
        case 3: { // a stretch copied elsewhere
            const int from = below(input.size());
            const QByteArray piece = input.mid(from, below(input.size() - from) + 1);
            input.insert(below(input.size() + 1), piece);
            break;
        }
        default: { // the head of this one, the tail of another
            const QByteArray &other = m_seeds.at(below(m_seeds.size()));
            input = input.left(below(input.size() + 1)) + other.mid(below(other.size()));
            break;
        }
        }
        return input;
    }

    QJsonValue edgeValue() {
        static const QList<QJsonValue> values{1e300,
                                              -1e300,
                                              1e10,
                                              -1.0,
                                              0.0,
                                              0.5,
                                              100.0,
                                              100.5,
                                              101.0,
                                              2147483648.0,
                                              9.3e18,
                                              -9.3e18,
                                              double(PosLimites::kMontantMax),
                                              double(PosLimites::kMontantMax) + 1,
                                              QJsonValue(qint64(12345678901234567)),
                                              QJsonValue(qint64(PosLimites::kQuantiteMax) + 1),
                                              QJsonValue(qint64(-1)),
                                              QJsonValue(qint64(0)),
                                              QJsonValue(qint64(std::numeric_limits<qint64>::max())),
                                              QString(),
                                              QStringLiteral("x"),
                                              QStringLiteral("2026-07-14T12:00:00Z"),
                                              QStringLiteral("9999-12-31T23:59:59.999"),
                                              QStringLiteral("0001-01-01T00:00:00.000"),
                                              QStringLiteral("9999-12-31T23:59:59-14:00"),
                                              QStringLiteral("0001-01-01T00:00:00+14:00"),
                                              QStringLiteral("2026-02-30T12:00:00"),
                                              QStringLiteral("2026-07-14T12:00:00.1234567"),
                                              true,
                                              false,
                                              QJsonValue(QJsonValue::Null),
                                              QJsonObject(),
                                              QJsonArray()};
        return values.at(below(values.size()));
    }

    static int slotsIn(const QJsonValue &value) {
        int n = 1;
        if (value.isObject())
            for (const QJsonValue &child : value.toObject())
                n += slotsIn(child);
        else if (value.isArray())
            for (const QJsonValue &child : value.toArray())
                n += slotsIn(child);
        return n;
    }

    // The value at slot `target` (pre-order) replaced, dropped (undefined)
    // or doubled in its array.
    QJsonValue change(const QJsonValue &value, int &target) {
        if (target-- == 0) {
            const quint32 what = m_rng.bounded(8u);
            return what == 0 ? QJsonValue(QJsonValue::Undefined) : edgeValue();
        }
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            for (const QString &key : object.keys()) {
                if (target < 0)
                    break;
                const QJsonValue changed = change(object.value(key), target);
                if (changed.isUndefined())
                    object.remove(key);
                else
                    object.insert(key, changed);
            }
            return object;
        }
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size() && target >= 0; ++i) {
                const QJsonValue changed = change(array.at(i), target);
                if (changed.isUndefined())
                    array.insert(i, array.at(i)); // doubled rather than dropped
                else
                    array.replace(i, changed);
            }
            return array;
        }
        return value;
    }

    QByteArray mutateJson(const QByteArray &input) {
        const QJsonDocument doc = QJsonDocument::fromJson(input);
        if (doc.isNull())
            return mutateBytes(input);
        const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        int target = below(slotsIn(root));
        const QJsonValue changed = change(root, target);
        if (changed.isArray())
            return QJsonDocument(changed.toArray()).toJson(QJsonDocument::Compact);
        return QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact);
    }

    QRandomGenerator m_rng;
    QList<QByteArray> m_seeds;
};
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
        Mutator mutator(20260714, seeds);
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
