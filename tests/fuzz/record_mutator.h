#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QRandomGenerator>

// Changes of stored texts and answers, drawn from a seed so a run can be
// replayed: bytes changed, cut, copied or spliced from another seed, and
// whole values of the JSON replaced by figures, texts and instants at the
// edges of what a reader takes (or dropped, or doubled in their list).
// Shared by every replay test and libFuzzer target of tests/fuzz.
class RecordMutator {
  public:
    RecordMutator(quint32 seed, QList<QByteArray> seeds);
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
