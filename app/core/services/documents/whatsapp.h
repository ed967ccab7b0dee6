#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

// WhatsApp's click-to-chat links: the one builder every screen uses
// (receipts, tickets, invitations, badges, reports, documents).

// The number as WhatsApp wants it, country code first and digits only:
// "07 08 09 10 11", "0708091011", "+225 07 08 09 10 11" and
// "00225 0708091011" all give "2250708091011". A number written with "+"
// or "00" keeps its own country code; a ten-digit local number gets Côte
// d'Ivoire's 225, as does a shorter one not already starting with it.
// Empty when there are no digits.
APP_EXPORT QString whatsAppNumber(const QString &phone);

// "https://wa.me/<number>?text=<text>", the text encoded as a URI
// component; without a number the user picks the contact in WhatsApp.
APP_EXPORT QString whatsAppUrl(const QString &phone, const QString &text);

// What every WhatsApp button says when nothing could open its link.
inline const QString kWhatsAppUnavailable = QStringLiteral("WhatsApp non disponible");

// Opens the link through the platform's URL opener; when nothing took it,
// says `unavailable` in the error snack bar. True when it opened.
APP_EXPORT QCoro::Task<bool> openWhatsApp(QString url, QString unavailable = kWhatsAppUnavailable);
