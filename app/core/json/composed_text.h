#pragma once

#include <QString>

#include "app_export.h"

// A text the app composes from what someone typed (a sale's label from a
// fixed word and the waiter's name, its notes from the product names) made
// to fit what the back end takes of it, so that a long or pasted name
// never gets a write refused. Lengths are counted as the back end counts
// them (UTF-16 code units); a cut falls between two characters as the eye
// sees them (never inside a surrogate pair or before a combining mark) and
// ends the text with "…".

// One line: a line break, a tab, U+2028, U+2029 or another control
// character becomes a space.
APP_EXPORT QString fittedLine(const QString &text, int maxLength);

// A note: line breaks and tabs stay, other control characters become spaces.
APP_EXPORT QString fittedNote(const QString &text, int maxLength);
