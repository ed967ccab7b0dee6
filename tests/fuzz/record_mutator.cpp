/*
 * Builds fuzz inputs by changing seed texts: next() picks a seed and sends it through one to three
 * rounds of mutate(), each of which edits raw bytes or changes one value of the parsed JSON. The
 * JSON path counts the values of the document, draws one position and walks down to it. The random
 * choices come from a single generator, so one build given the same seed number and list repeats
 * the same inputs; adding, removing or moving a draw changes the inputs that follow it.
 */
#include "record_mutator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace {
// Pieces of text that mutateBytes() inserts at any offset, so they need not be whole JSON: the
// last two are the end of a quoted instant, closing quote included. Several numbers sit one step
// past a limit, such as 2147483648 for an int and 9223372036854775808 for a qint64.
const QList<QByteArray> &tokens() {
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
                                        "\"9999-12-31T23:59:59.999\"",
                                        "3e9",
                                        "2.7",
                                        "-14:00\"",
                                        "+14:00\""};
    return list;
}

// Counts the places change() can hit: the value itself plus, recursively, those of its children.
// {"a":1,"b":[2,3]} gives 5: the object, the 1, the list, the 2 and the 3. Both functions must
// count alike, or a drawn target could fall past the last value and change nothing.
int slotsIn(const QJsonValue &value) {
    int n = 1;
    if (value.isObject())
        for (const QJsonValue &child : value.toObject())
            n += slotsIn(child);
    else if (value.isArray())
        for (const QJsonValue &child : value.toArray())
            n += slotsIn(child);
    return n;
}
} // namespace

// The list must hold at least one seed: next() and the splice in mutateBytes() index it without
// looking at its size.
RecordMutator::RecordMutator(quint32 seed, QList<QByteArray> seeds)
    : m_rng(seed), m_seeds(std::move(seeds)) {}

QByteArray RecordMutator::next() {
    QByteArray input = m_seeds.at(below(m_seeds.size()));
    const int rounds = 1 + below(3);
    // Each round works on the result of the one before, so once a byte edit has broken the JSON, a
    // later mutateJson() falls back to byte edits too.
    for (int i = 0; i < rounds; ++i)
        input = mutate(input);
    return input;
}

QByteArray RecordMutator::mutate(const QByteArray &input) {
    // One draw in three goes to raw bytes; the others keep the text well formed, as long as it
    // parses, so that it gets past the JSON parser to the readers.
    return below(3) == 0 ? mutateBytes(input) : mutateJson(input);
}

// Draws from 0 to n - 1; n must fit an int. Zero gives 0 without a draw, which is no valid index
// into an empty text, so callers that index must test for emptiness themselves.
int RecordMutator::below(qsizetype n) {
    return n <= 0 ? 0 : int(m_rng.bounded(quint32(n)));
}

QByteArray RecordMutator::mutateBytes(QByteArray input) {
    switch (m_rng.bounded(5u)) {
    case 0: // one byte changed
        if (!input.isEmpty())
            input[below(input.size())] = char(m_rng.bounded(256u));
        break;
    case 1: // a token put in
        // The + 1 lets the token also land after the last byte.
        input.insert(below(input.size() + 1), tokens().at(below(tokens().size())));
        break;
    case 2: { // a stretch cut
        const int from = below(input.size());
        // The length is bounded by what remains: with 10 bytes and from = 4 it runs from 1 to 6,
        // so the cut can reach the end but not pass it. On an empty input both draws give 0 and
        // remove() has nothing to take.
        input.remove(from, below(input.size() - from) + 1);
        break;
    }
    case 3: { // a stretch copied elsewhere
        const int from = below(input.size());
        // The piece is copied out before the insertion, which shifts the bytes it came from; it
        // may land inside its own source.
        const QByteArray piece = input.mid(from, below(input.size() - from) + 1);
        input.insert(below(input.size() + 1), piece);
        break;
    }
    default: { // the head of this one, the tail of another
        const QByteArray &other = m_seeds.at(below(m_seeds.size()));
        // The head may be empty or the whole input, while the tail of a non-empty seed keeps at
        // least its last byte. The other seed may be the one this input started from.
        input = input.left(below(input.size() + 1)) + other.mid(below(other.size()));
        break;
    }
    }
    return input;
}

QJsonValue RecordMutator::edgeValue() {
    // Figures around the bounds the readers give (an amount's 100 milliards,
    // a count's million, a quantity's thousand, a rating's five, a
    // validity's ten years), around an int and 64 bits, and fractions;
    // instants at the ends of years 1 to 9999, some with offsets that move
    // them out once in local time.
    static const QList<QJsonValue> values{1e300,
                                          -1e300,
                                          1e10,
                                          1e19,
                                          3e9,
                                          -1.0,
                                          0.0,
                                          0.5,
                                          2.7,
                                          4.5,
                                          5.0,
                                          6.0,
                                          100.0,
                                          100.5,
                                          101.0,
                                          1000.0,
                                          1001.0,
                                          3650.0,
                                          3651.0,
                                          1e6,
                                          1e6 + 1,
                                          2147483648.0,
                                          9.3e18,
                                          -9.3e18,
                                          9e15,
                                          1e11,
                                          1e11 + 1,
                                          QJsonValue(qint64(12345678901234567)),
                                          QJsonValue(qint64(-1)),
                                          QJsonValue(qint64(0)),
                                          QJsonValue(qint64(1)),
                                          QJsonValue(qint64(std::numeric_limits<qint64>::max())),
                                          QJsonValue(qint64(std::numeric_limits<qint64>::min())),
                                          QString(),
                                          QStringLiteral("x"),
                                          QStringLiteral("12"),
                                          QStringLiteral("2026-07-14T12:00:00Z"),
                                          QStringLiteral("2026-07-14T12:00:00.000"),
                                          QStringLiteral("2026-07-14T12:00:00+02:00"),
                                          QStringLiteral("9999-12-31T23:59:59.999"),
                                          QStringLiteral("0001-01-01T00:00:00.000"),
                                          QStringLiteral("9999-12-31T23:00:00-14:00"),
                                          QStringLiteral("9999-12-31T23:59:59Z"),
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

// Walks the value in the order slotsIn() counts it, parent before children, and changes the one
// reached when target is 0. The counter is shared by the whole recursion through the reference:
// for {"a":1,"b":[2,3]}, target 3 passes the object, the 1 and the list, then hits the 2. After
// the hit it is -1, which tells the callers' loops to stop.
QJsonValue RecordMutator::change(const QJsonValue &value, int &target) {
    if (target-- == 0) {
        const quint32 what = m_rng.bounded(8u);
        // One time in eight the answer is Undefined, a signal to the container rather than a
        // value: an object drops the key, a list doubles the item.
        return what == 0 ? QJsonValue(QJsonValue::Undefined) : edgeValue();
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QString &key : object.keys()) {
            // The change is already made, so the remaining keys stay as they are.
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
        // The target test also ends the loop right after an item is doubled, so the list that grew
        // is not walked again.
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

QByteArray RecordMutator::mutateJson(const QByteArray &input) {
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    // Text that does not parse has no values to pick from, so it gets a byte edit and the round
    // still changes something.
    if (doc.isNull())
        return mutateBytes(input);
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    int target = below(slotsIn(root));
    const QJsonValue changed = change(root, target);
    // A document's root must be a list or an object. When the root itself was the target, an edge
    // value that is a text, number, boolean or null, or an Undefined, ends as {} through
    // toObject() below.
    if (changed.isArray())
        return QJsonDocument(changed.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(changed.toObject()).toJson(QJsonDocument::Compact);
}
