#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/api/api_exception.h"

// A platform administrator viewing the app as another user sees what that
// user sees and writes nothing in the user's name. The back end refuses
// every write of such a session; the device refuses them too, before
// anything is stored or queued: a write kept on the device for the viewed
// user (a sale, its stock change, a queued transaction) would otherwise go
// out under the user's own token the next time that user signs in on it.
// Every path that writes to the back end, now or later, asks here; reads
// and leaving the view go on.
//
// The mark is kept on the device beside the session's account, so a view
// still running after a restart is known before anything is read or sent.
class APP_EXPORT ViewOnly {
  public:
    // A view as another user runs now.
    static bool active();
    // Throws ViewOnlyRefusal while a view runs.
    static void ensureMayWrite();
    // What the user is told, the back end's own words for the same refusal.
    static QString message();

    // Called by the pieces that start and end a view and by the end of
    // every session: the mark is set before the viewed user's space is
    // current, and taken away once the administrator's is back.
    static QCoro::Task<void> begin();
    static QCoro::Task<void> end();
    // At start-up, once the session's account is known (Session::restore).
    static QCoro::Task<void> restore();
};

// A write refused on the device because a view as another user runs. An
// ApiException (403), as the back end's own refusal would be: the screen
// that asked shows its message, and nothing keeps the write for later.
class APP_EXPORT ViewOnlyRefusal : public ApiException {
  public:
    ViewOnlyRefusal();
};
