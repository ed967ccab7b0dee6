/*
 * Runs the sign-in, registration and team-joining attempts for their screens and reports how they
 * ended. A submit() checks what it can locally, then hands run() a coroutine built on AuthFlows
 * and the function that words its failures. run() marks the controller busy, runAttempt() awaits
 * the work, and end() frees the controller and announces the result. An empty error text means
 * success throughout.
 */
#include "auth_controllers.h"

#include <QPointer>

#include "auth_flows.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"

namespace {
const bool kScreensRegistered =
    Navigator::registerScreen(QStringLiteral("LoginScreen"),
                              QStringLiteral("features/auth/presentation/LoginScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("RegisterScreen"),
                              QStringLiteral("features/auth/presentation/RegisterScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("InvitationScreen"),
                              QStringLiteral("features/auth/presentation/InvitationScreen.qml"));

// Must stay above the declaration that uses it: objects of one source file are initialised from
// top to bottom.
const QString kStayConnected = QStringLiteral("stay_connected");
// Read at start, before anyone signs in.
const bool kStayConnectedDeclared = KeyLifetimes::declare(
    kStayConnected, KeyLifetime::Device, "whether this device keeps its session from one start to the next");

ProviderContainer *container() {
    return ProviderContainer::current();
}

// The attempt is taken by value so that its captures outlive the suspensions. messageFor must
// return some text, because end() takes an empty one as success.
QCoro::Task<void> runAttempt(QPointer<AuthControllerBase> self, std::function<QCoro::Task<void>()> attempt,
                             QString (*messageFor)(std::exception_ptr)) {
    QString error;
    try {
        co_await attempt();
    } catch (...) {
        error = messageFor(std::current_exception());
    }
    if (self) // the screen may have closed meanwhile
        self->end(error);
}
} // namespace

void AuthControllerBase::setError(const QString &error) {
    if (error == m_error)
        return;
    m_error = error;
    emit changed();
}

void AuthControllerBase::run(std::function<QCoro::Task<void>()> attempt,
                             QString (*messageFor)(std::exception_ptr)) {
    // A second submit during an attempt is dropped, so a double tap sends one request.
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    runAttempt(this, std::move(attempt), messageFor);
}

void AuthControllerBase::end(const QString &error) {
    // Busy is cleared before the signals go out, so a handler of succeeded() can already start
    // another attempt.
    m_busy = false;
    m_error = error;
    emit changed();
    if (error.isEmpty())
        emit succeeded();
}

void SignInController::submit(const QString &identifier, const QString &password, bool stayConnected) {
    run(
        [identifier, password, stayConnected]() -> QCoro::Task<void> {
            co_await AuthFlows::signIn(container(), identifier, password);
            // Written only once signIn has returned, so a refused password leaves the stored
            // choice as it was. finishSession is called here because signIn, unlike
            // registerAccount and joinTeam, does not call it.
            co_await Preferences::instance().setBool(kStayConnected, stayConnected);
            co_await AuthFlows::finishSession(container());
        },
        &AuthFlows::signInMessage);
}

void RegisterController::submit(const QVariantMap &fields, const QString &sector, bool termsAccepted) {
    if (sector.isEmpty())
        return setError(QStringLiteral("Veuillez choisir votre métier."));
    if (!termsAccepted)
        return setError(QStringLiteral("Veuillez accepter les conditions d'utilisation."));
    // The values fill RegisterForm by position, so this order must follow the order of its fields.
    AuthFlows::RegisterForm form{fields.value(QStringLiteral("email")).toString(),
                                 fields.value(QStringLiteral("password")).toString(),
                                 fields.value(QStringLiteral("firstName")).toString(),
                                 fields.value(QStringLiteral("lastName")).toString(),
                                 fields.value(QStringLiteral("phone")).toString(),
                                 sector};
    run([form]() -> QCoro::Task<void> { co_await AuthFlows::registerAccount(container(), form); },
        &AuthFlows::registerMessage);
}

void JoinController::submit(const QString &code, const QString &phone) {
    // Normalising first lets "zel-7k2p " pass the check as "ZEL-7K2P".
    const QString normalised = AuthFlows::normaliseCode(code);
    if (!AuthFlows::codeLooksValid(normalised))
        return setError(QStringLiteral("Format invalide — attendu : ZEL-XXXX"));
    run([normalised,
         phone]() -> QCoro::Task<void> { co_await AuthFlows::joinTeam(container(), normalised, phone); },
        &AuthFlows::joinMessage);
}
