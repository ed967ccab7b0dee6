#include "theme_mode_notifier.h"

#include <QPointer>
#include <optional>

#include "core/storage/preferences.h"
#include "core/theme/app_colors.h"

namespace {
const bool kPreferenceKeyDeclared = KeyLifetimes::declare(
    ThemeModeNotifier::kPreferenceKey, KeyLifetime::Device, "how this screen looks, whoever signs in");
} // namespace

ThemeModeNotifier::ThemeModeNotifier(QObject *parent) : QObject(parent) {
    // Not awaited: the app opens dark and switches when the value arrives.
    loadStoredChoice();
}

void ThemeModeNotifier::setDark(bool dark) {
    switchTo(dark);
}

QCoro::Task<void> ThemeModeNotifier::switchTo(bool dark) {
    m_chosen = true;
    apply(dark);
    try {
        co_await Preferences::instance().setBool(kPreferenceKey, dark);
    } catch (...) {
        // Not remembered on this device; nothing the user can act on.
    }
}

QCoro::Task<void> ThemeModeNotifier::loadStoredChoice() {
    QPointer<ThemeModeNotifier> self(this);
    std::optional<bool> stored;
    try {
        stored = co_await Preferences::instance().getBool(kPreferenceKey);
    } catch (...) {
        // Storage unreadable: keep the theme on screen rather than guess.
        co_return;
    }
    if (!self || self->m_chosen)
        co_return;
    // Nothing stored yet: the app is dark by default.
    self->apply(stored.value_or(true));
}

void ThemeModeNotifier::apply(bool dark) {
    AppColors::setIsDark(dark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}
