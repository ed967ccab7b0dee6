#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QRandomGenerator>
#include <QString>

// One input, as stored text, through every reader of the point of sale's
// records and through what is built from a record once read: its labels,
// totals and amounts on screen, and a sale's finance transaction and
// reversal. A reader may refuse the input (FormatError); a record it accepts
// must write back to JSON that reads again to the same record. Answers what
// went wrong, empty when nothing did. Undefined behaviour is the sanitizers'
// to report.
//
// The libFuzzer target and the replay test both call it, so what one finds
// the other checks for good.
QString fuzzPosReaders(const QByteArray &input);

// Changes of stored texts, drawn from a seed so a run can be replayed:
// bytes changed, cut, copied or spliced from another seed, and whole values
// of the JSON replaced by figures and texts at the edges of what a reader
// takes (or dropped, or doubled in their list).
class PosReadersMutator {
  public:
    PosReadersMutator(quint32 seed, QList<QByteArray> seeds);
    // One of the seeds, changed one to three times.
    QByteArray next();
    // One change of `input`.
    QByteArray mutate(const QByteArray &input);

  private:
    int below(qsizetype n);
    QByteArray mutateBytes(QByteArray input);
    QByteArray mutateJson(const QByteArray &input);
    QJsonValue edgeValue();
    QJsonValue change(const QJsonValue &value, int &target);

    QRandomGenerator m_rng;
    QList<QByteArray> m_seeds;
};
