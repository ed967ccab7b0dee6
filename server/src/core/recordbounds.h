// The one bound on what a client may keep in a record: texts by kind (a name,
// a phone, a note...), the nesting of free-form JSON and the size of a record
// once written. Every list, the dashboard and the ledger decode the stored
// records again, in the app as here: a record too deep or too large for a
// JSON reader would make the whole list unreadable, and nothing could remove
// it. Routes that take free-form keys check their record here before storing.
#pragma once

#include "core/amounts.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zelka::server::bounds {

enum class Text {
    Name,  // a person, a product, an event, a label
    Phone, // as typed, with spaces and a leading "+"
    Email,
    Code, // identifiers, references, dates, statuses and other short codes
    Url,  // an http(s) address
    Note, // free text typed by hand; also the bound of every text under a free-form key
};

// The most characters a text of that kind may have.
int maxLength(Text kind);

// Whether the text holds a control character (C0, DEL or C1) its kind does
// not take: a note keeps tabs and line breaks, every other kind is one line,
// without Unicode's line and paragraph separators either.
bool hasControlCharacter(const QString &text, Text kind);
// What a client is told when a text holds one.
QString controlCharacterMessage(const QString &key);
// The same check for a text a route has already read: the message, or nothing.
std::optional<QString> controlProblem(const QString &key, const QString &text, Text kind);

// The rule of a one-line text as sent (the route trims it after): no tab,
// line break or other control character anywhere, at most maxLength
// characters. The message names the key.
std::optional<QString> lineProblem(const QString &key, const QString &text, int maxLength);

// Anywhere in a body, keys included: the first text holding a control
// character that not even a note takes (anything but tab, CR and LF). Such
// bytes (a NUL above all) would be kept and handed back raw, to the app and
// to the public pages.
std::optional<QString> bodyControlProblem(const QJsonValue &value);

// Anywhere in a body, keys included: the first text that is not valid
// Unicode, a half of a surrogate pair without its other half ("\ud800" sent
// as a JSON escape: the JSON reader takes it as it is). Such a text would be
// stored and handed back as no UTF-8 encoder can write it. The message names
// the key, its invalid halves shown as U+FFFD.
std::optional<QString> bodyUnicodeProblem(const QJsonValue &value);

// An address a picture is fetched from, as the app and the public pages show
// it: http or https with a host, at most maxLength(Text::Url) characters, no
// blank or control character. "http://", "https:" or "http:evil" name no host
// and are refused.
bool isWebAddress(const QString &text);

// object[key] must be a text of at most maxLength(kind) characters, without
// a control character its kind does not take. A missing key (or null)
// passes unless it is required. The message names the key.
std::optional<QString> textProblem(const QJsonObject &object, const QString &key, Text kind,
                                   amounts::Need need = amounts::Need::Optional);

struct TextField {
    const char *key;
    Text kind;
};
// The first problem among the fields, or nothing.
std::optional<QString> textsProblem(const QJsonObject &object, std::initializer_list<TextField> fields);

// Levels of arrays and objects: 0 for a plain value, 1 for {"a": 1}.
inline constexpr int kMaxDepth = 16;
int depthOf(const QJsonValue &value);
// The answer when a body is nested deeper than kMaxDepth.
QString tooDeepMessage();

// A record as it will be stored, well under the JSON body limit so that it
// can always be sent back and edited.
inline constexpr qsizetype kMaxRecordBytes = 64 * 1024;

// What makes the record unfit to store: nested deeper than kMaxDepth, a text
// anywhere in it longer than a note, or more than kMaxRecordBytes once
// written as compact JSON. Nothing when it may be stored.
std::optional<QString> recordProblem(const QJsonObject &record);

} // namespace zelka::server::bounds
