/*
 * Builds the shell's state holders in a provider container and gives QML one object through which
 * to reach them. The getters keep nothing: they ask the current container at each call and answer
 * null when there is none. Snack bar messages, whether asked for by a caller or raised by the
 * token storage, all leave through the one signal snackRequested.
 */
#include "shell.h"

#include "core/api/api_client.h"
#include "core/api/token_storage.h"
#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/offline/refused_writes.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/session/sign_outs.h"
#if __has_include("core/theme/theme_mode_notifier.h")
#include "core/theme/theme_mode_notifier.h"
// Guards both the creation of the holder and its getter, so a build without the header still
// compiles and themeMode reads null.
#define HAVE_THEME_MODE 1
#endif

void installShellServices(ProviderContainer *container) {
    auto *api = container->notifier<ApiClient>();
    auto *connectivity = container->notifier<Connectivity>();
    container->notifier<OfflineQueue>()->setServices(api, connectivity);
    // Counted from the start: the pending-sync bar shows them.
    container->notifier<RefusedWrites>();
    // The result is dropped: the call is made so that the holder exists from the start.
    container->notifier<ImpersonationNotifier>();
    // Sign-outs that could not go are sent when the back end answers again.
    container->notifier<SignOuts>();
#ifdef HAVE_THEME_MODE
    container->notifier<ThemeModeNotifier>();
#endif
}

Shell::Shell(QObject *parent) : QObject(parent) {
    // Shown for 8 seconds, twice the default of showSnack, as a plain message without a tone.
    connect(&TokenStorage::instance(), &TokenStorage::insecureSessionWarning, this,
            [this](const QString &message) { emit snackRequested(message, 8000, false, QString()); });
}

Shell *Shell::instance() {
    // Held by pointer and not deleted, so no destructor runs during static teardown, after Qt's
    // own objects are gone.
    static Shell *shell = new Shell();
    return shell;
}

Shell *Shell::create(QQmlEngine *, QJSEngine *) {
    // Without this the engine would take the singleton as its own and delete it, leaving
    // instance() with a dangling pointer.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

namespace {
template <typename T> QObject *holder() {
    ProviderContainer *container = ProviderContainer::current();
    // A container must be current before QML first reads a property: they are CONSTANT, so no
    // change signal follows a null.
    return container ? container->notifier<T>() : nullptr;
}
} // namespace

QObject *Shell::connectivity() const {
    return holder<Connectivity>();
}
QObject *Shell::offlineQueue() const {
    return holder<OfflineQueue>();
}
QObject *Shell::refusedWrites() const {
    return holder<RefusedWrites>();
}
QObject *Shell::impersonation() const {
    return holder<ImpersonationNotifier>();
}
QObject *Shell::themeMode() const {
#ifdef HAVE_THEME_MODE
    return holder<ThemeModeNotifier>();
#else
    return nullptr;
#endif
}

void Shell::showSnack(const QString &text, int durationMs, bool isError) {
    emit snackRequested(text, durationMs, isError, isError ? QStringLiteral("error") : QString());
}

void Shell::showSnackTone(const QString &text, const QString &tone, int durationMs) {
    static const QStringList known{QStringLiteral("success"), QStringLiteral("warning"),
                                   QStringLiteral("error"), QStringLiteral("info"), QStringLiteral("muted")};
    // A tone of "danger" is not in the list, so it goes out empty with isError false; "error" goes
    // out as it is with isError true.
    const QString shown = known.contains(tone) ? tone : QString();
    emit snackRequested(text, durationMs, shown == QLatin1String("error"), shown);
}
