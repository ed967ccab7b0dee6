#pragma once

#include <QString>

// Large preference values that carry their own checksum: a value torn by a
// killed writer cannot pass as a whole one.
QString churnValue(int sequence);

// The sequence number of a whole value, or -1 when the value is torn or foreign.
int churnSequence(const QString &value);
