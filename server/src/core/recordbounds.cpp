/*
 * Checks client text and JSON against limits on length, depth, size and allowed characters, and
 * words the refusal in French. The checks give a message for the first problem met and nothing
 * when the value passes. Those on a whole body walk the JSON recursively, carrying the nearest key
 * along so that the message can name it. Those on single fields go through textProblem, where the
 * kind of text decides both the longest length and whether line breaks are allowed. recordProblem
 * looks only at depth, length and size, so characters need the body checks as well.
 */
#include "core/recordbounds.h"

#include "bounds/text_bounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace zelka::server::bounds {

namespace {

QString quoted(const QString &key) {
    return QStringLiteral("« %1 »").arg(key);
}

// The longest text anywhere in the value, in characters.
qsizetype longestText(const QJsonValue &value) {
    if (value.isString())
        return value.toString().size();
    qsizetype longest = 0;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            longest = std::max(longest, longestText(item));
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Keys are measured like values; otherwise a very long text could pass as a key.
        for (auto it = object.begin(); it != object.end(); ++it)
            longest = std::max({longest, it.key().size(), longestText(it.value())});
    }
    return longest;
}

bool isControl(char16_t c) {
    // The C0 range, then DEL and the C1 range 0x80 to 0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isLineBreakOrTab(char16_t c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// Shown as line breaks by the app's text items and by browsers.
bool isUnicodeLineBreak(char16_t c) {
    return c == u'\u2028' || c == u'\u2029';
}

std::optional<QString> controlInside(const QJsonValue &value, const QString &key) {
    if (value.isString())
        return hasControlCharacter(value.toString(), Text::Note) ? std::optional(controlCharacterMessage(key))
                                                                 : std::nullopt;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (auto problem = controlInside(item, key))
                return problem;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The key is checked before its value, as it will be quoted if the value is refused.
            if (hasControlCharacter(it.key(), Text::Note))
                return controlCharacterMessage(it.key());
            if (auto problem = controlInside(it.value(), it.key()))
                return problem;
        }
    }
    return std::nullopt;
}

// Whether every surrogate of the text is half of a pair.
bool isValidUnicode(const QString &text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A high half followed by a low one is a full character, and the extra step skips its
        // second half. Without that step the low half would be met alone on the next turn and
        // refused.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// The key as a message can show it: a lone half written U+FFFD.
QString shownKey(const QString &key) {
    QString out;
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = key.at(i);
        // Full pairs are copied whole; only a half standing alone is replaced, so the rest of the
        // key stays recognisable.
        if (c.isHighSurrogate() && i + 1 < n && key.at(i + 1).isLowSurrogate()) {
            out += c;
            out += key.at(++i);
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

// Goes through shownKey because the key may be the very text that is malformed, and a lone half
// has no valid UTF-8 form to send back in an answer.
QString notUnicodeMessage(const QString &key) {
    return QStringLiteral("%1 n'est pas un texte Unicode valide (moitié de caractère isolée)")
        .arg(quoted(shownKey(key)));
}

// The same walk as controlInside, with the same rule for naming array items.
std::optional<QString> notUnicodeInside(const QJsonValue &value, const QString &key) {
    if (value.isString())
        return isValidUnicode(value.toString()) ? std::nullopt : std::optional(notUnicodeMessage(key));
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray()) {
            if (auto problem = notUnicodeInside(item, key))
                return problem;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!isValidUnicode(it.key()))
                return notUnicodeMessage(it.key());
            if (auto problem = notUnicodeInside(it.value(), it.key()))
                return problem;
        }
    }
    return std::nullopt;
}

} // namespace

// Only a Note may hold tabs and line breaks: "a\nb" passes as a Note and fails as a Name. U+2028
// and U+2029 are not control characters, so single-line kinds refuse them by a test of their own.
bool hasControlCharacter(const QString &text, Text kind) {
    const bool multiline = kind == Text::Note;
    for (const QChar c : text) {
        if (isControl(c.unicode()) && !(multiline && isLineBreakOrTab(c.unicode())))
            return true;
        if (!multiline && isUnicodeLineBreak(c.unicode()))
            return true;
    }
    return false;
}

QString controlCharacterMessage(const QString &key) {
    return QStringLiteral("%1 contient des caractères de contrôle (octet nul, saut de ligne…) refusés ici")
        .arg(quoted(key));
}

std::optional<QString> controlProblem(const QString &key, const QString &text, Text kind) {
    if (hasControlCharacter(text, kind))
        return controlCharacterMessage(key);
    return std::nullopt;
}

// For a single line whose limit the caller sets instead of taking it from a kind. A text of
// exactly maxLength characters passes.
std::optional<QString> lineProblem(const QString &key, const QString &text, int maxLength) {
    if (hasControlCharacter(text, Text::Name))
        return controlCharacterMessage(key);
    if (text.size() > maxLength)
        return QStringLiteral("%1 : %2 caractères au plus").arg(quoted(key)).arg(maxLength);
    return std::nullopt;
}

std::optional<QString> bodyControlProblem(const QJsonValue &value) {
    // "corps" is the name shown when the fault lies outside any key, for instance in a body that
    // is a bare string or an array of strings.
    return controlInside(value, QStringLiteral("corps"));
}

std::optional<QString> bodyUnicodeProblem(const QJsonValue &value) {
    return notUnicodeInside(value, QStringLiteral("corps"));
}

int maxLength(Text kind) {
    switch (kind) {
    case Text::Name:
        return textbounds::kName;
    case Text::Phone:
        return textbounds::kPhone;
    case Text::Email:
        return textbounds::kEmail;
    case Text::Code:
        return textbounds::kCode;
    case Text::Url:
        return textbounds::kAddress;
    case Text::Note:
        return textbounds::kNote;
    }
    // Reached only by a value that no case names; a limit of 0 then refuses any text that is not
    // empty.
    return 0;
}

bool isWebAddress(const QString &text) {
    // Length and control characters are settled before the text is parsed as a URL.
    if (text.size() > maxLength(Text::Url) || hasControlCharacter(text, Text::Url))
        return false;
    // Strict parsing refuses blanks and stray characters instead of mending them.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// A null counts as absent, so either is refused only when the field is required. An empty string
// is a text like any other and passes even then; a caller that needs content must test for it.
std::optional<QString> textProblem(const QJsonObject &object, const QString &key, Text kind,
                                   amounts::Need need) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (need == amounts::Need::Required)
            return QStringLiteral("%1 est requis").arg(quoted(key));
        return std::nullopt;
    }
    if (!value.isString())
        return QStringLiteral("%1 doit être un texte").arg(quoted(key));
    // The type was settled just above, since toString() would turn a number into an empty text
    // that passes.
    if (value.toString().size() > maxLength(kind))
        return QStringLiteral("%1 : %2 caractères au plus").arg(quoted(key)).arg(maxLength(kind));
    return controlProblem(key, value.toString(), kind);
}

// Stops at the first field in trouble, so the order of the list decides which message the client
// sees.
std::optional<QString> textsProblem(const QJsonObject &object, std::initializer_list<TextField> fields) {
    for (const TextField &field : fields) {
        if (auto problem = textProblem(object, QLatin1String(field.key), field.kind))
            return problem;
    }
    return std::nullopt;
}

// Counts nested containers: a plain value is 0, {} is 1 and {"a":[1]} is 2.
int depthOf(const QJsonValue &value) {
    int deepest = 0;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            deepest = std::max(deepest, depthOf(item));
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            deepest = std::max(deepest, depthOf(it.value()));
    } else {
        return 0;
    }
    return deepest + 1;
}

QString tooDeepMessage() {
    return QStringLiteral("Données trop imbriquées : %1 niveaux au plus").arg(kMaxDepth);
}

// Expects the record as it will be stored, since fields added afterwards are not measured.
std::optional<QString> recordProblem(const QJsonObject &record) {
    if (depthOf(record) > kMaxDepth)
        return tooDeepMessage();
    if (longestText(record) > maxLength(Text::Note))
        return QStringLiteral("Texte trop long : %1 caractères au plus").arg(maxLength(Text::Note));
    // The size is taken in bytes of compact JSON, where "é" is two bytes, whereas the limit on
    // texts counts characters. Many short fields can therefore pass the text limit and still be
    // refused here.
    if (QJsonDocument(record).toJson(QJsonDocument::Compact).size() > kMaxRecordBytes)
        return QStringLiteral("Enregistrement trop volumineux : %1 Ko au plus").arg(kMaxRecordBytes / 1024);
    return std::nullopt;
}

} // namespace zelka::server::bounds
