#pragma once

#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "equipe.h"

// How an invitation code reaches the invited person: a prepared WhatsApp
// message, the code alone on the clipboard, and a mail draft of the same
// text when WhatsApp's address cannot be opened.
namespace InvitationMessage {
APP_EXPORT QString text(const Invitation &invitation);
APP_EXPORT QString whatsAppLink(const Invitation &invitation);
// The desktop's stand-in for a phone's share sheet: a mail draft without a
// recipient, the user picks one in the mail program.
APP_EXPORT QString shareDraft(const Invitation &invitation);

// Copies the code, then opens WhatsApp's address, else says WhatsApp is
// not available and opens the mail draft.
// Completes once the address has been handed over; never throws.
APP_EXPORT QCoro::Task<void> send(Invitation invitation);
} // namespace InvitationMessage
