#pragma once

#include <QByteArray>
#include <QString>

#include "record_mutator.h"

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
