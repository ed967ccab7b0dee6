#pragma once

#include <QString>

#include "app_export.h"

// What a document prints of a text. Every text a PDF shows goes through it
// (PdfCanvas does it), so that a measure and its drawing always agree.
namespace DocumentText {
// The text as printed:
// - pictographs the documents' font cannot draw are left out, with the
//   invisible characters that build them (emoji variation selectors, the
//   joiners between them, skin tones, flag tags). The only font a desktop
//   has for them is a colour one made of bitmaps, which a PDF cannot embed:
//   they printed as blank gaps. No font with outlines in Debian covers
//   today's emoji (Symbola stops at Unicode 9 and has neither flags nor
//   joined sequences), so a document leaves them out rather than print
//   half of them. A space left doubled by that goes too;
// - the spaces French typography never breaks become no-break spaces:
//   before "»", ":", ";", "!", "?", after "«", and between the digit groups
//   of a number or a phone number ("07 08 09 10 11", "12 500").
// Throws DocumentError when the documents' font is missing.
APP_EXPORT QString printable(const QString &text);
} // namespace DocumentText
