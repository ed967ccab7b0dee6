/*
 * Stamps work with the turn count and account, later compared with the live ones.
 */
#include "session_stamp.h"

#include "core/storage/preferences.h"

namespace {
quint64 g_turns = 0;
} // namespace

SessionStamp SessionStamp::now() {
    return SessionStamp(g_turns, Preferences::instance().account());
}

bool SessionStamp::isCurrent() const {
    // After a turn, coming back to the same account still fails on the count.
    return m_number == g_turns && m_account == Preferences::instance().account();
}

void SessionStamp::ensureCurrent() const {
    if (!isCurrent())
        throw SessionEndedError();
}

void SessionStamp::turn() {
    ++g_turns;
}
