#include "view_only.h"

#include "core/storage/preferences.h"

namespace {
const QString kViewing = QStringLiteral("session_viewing");
// Beside "session_account", read at start before any account is known, and
// removed with it when the session ends.
const bool kViewingDeclared = KeyLifetimes::declare(
    kViewing, KeyLifetime::Device, "the device's session is a view as another user: it writes nothing");

bool g_active = false;
} // namespace

bool ViewOnly::active() {
    return g_active;
}

QString ViewOnly::message() {
    return QStringLiteral("« Voir comme » est une consultation : aucune modification n'est possible au nom "
                          "de cet utilisateur");
}

void ViewOnly::ensureMayWrite() {
    if (g_active)
        throw ViewOnlyRefusal();
}

QCoro::Task<void> ViewOnly::begin() {
    Q_UNUSED(kViewingDeclared);
    // Refused from this moment, before the mark is even stored.
    g_active = true;
    co_await Preferences::instance().setBool(kViewing, true);
}

QCoro::Task<void> ViewOnly::end() {
    // Over in memory first: the session that follows writes even if the
    // store fails to forget the mark.
    g_active = false;
    co_await Preferences::instance().remove(kViewing);
}

QCoro::Task<void> ViewOnly::restore() {
    bool viewing = false;
    if (!Preferences::instance().account().isEmpty()) {
        try {
            viewing = (co_await Preferences::instance().getBool(kViewing)).value_or(false);
        } catch (...) {
            // No store: no session either (Session::restore found no account).
        }
    }
    g_active = viewing;
}

ViewOnlyRefusal::ViewOnlyRefusal() : ApiException(403, ViewOnly::message()) {}
