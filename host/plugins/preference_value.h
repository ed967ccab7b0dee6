#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How one preference is kept on disk: a type tag and a text form that reads
// back to exactly the same value.
struct StoredPreference {
    QString type;
    QString text;
};

// Types a preference may hold: string, bool, int (64-bit), double and
// stringList. Anything else (maps, nested lists, null) has no stored form.
std::optional<StoredPreference> encodePreference(const QVariant &value);
std::optional<QVariant> decodePreference(const StoredPreference &stored);
