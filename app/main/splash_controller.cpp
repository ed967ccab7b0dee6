#include "splash_controller.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/session/session.h"
#include "core/session/sign_outs.h"
#include "core/storage/preferences.h"

namespace {
const bool kScreenRegistered =
    Navigator::registerScreen(QStringLiteral("SplashScreen"), QStringLiteral("main/SplashScreen.qml"));

// Carries the token read's outcome, so the read can be given up on after a
// time limit while it is still running.
struct TokenRead : QObject {
    Q_OBJECT
  public:
    QString token;
    bool finished = false;
  signals:
    void done();
};
} // namespace

QCoro::Task<QString> SplashController::readAccessWithin(int ms) {
    auto read = std::make_shared<TokenRead>();
    [](std::shared_ptr<TokenRead> r) -> QCoro::Task<void> {
        try {
            r->token = (co_await TokenStorage::getAccess()).value_or(QString());
        } catch (...) {
            r->token.clear(); // an error counts as no token
        }
        r->finished = true;
        emit r->done();
    }(read);
    if (read->finished)
        co_return read->token;
    const auto outcome = co_await qCoro(read.get(), &TokenRead::done, std::chrono::milliseconds(ms));
    if (!outcome.has_value())
        co_return QString(); // too slow: counts as no token
    co_return read->token;
}

QCoro::Task<QString> SplashController::checkSession() {
    // Copied first: the splash may be destroyed while we wait.
    const int waitMs = m_waitMs;
    const int tokenTimeoutMs = m_tokenTimeoutMs;
    co_await QCoro::sleepFor(std::chrono::milliseconds(waitMs));
    QString token = co_await readAccessWithin(tokenTimeoutMs);
    if (!token.isEmpty()) {
        try {
            const std::optional<bool> stay =
                co_await Preferences::instance().getBool(QStringLiteral("stay_connected"));
            if (stay.has_value() && !*stay) {
                // Ended on the back end too, at the next connection.
                co_await SignOuts::endStoredSessionLater();
                co_await TokenStorage::clear();
                token.clear();
            }
        } catch (...) {
            // A failing preference or clear keeps the session.
        }
    }
    if (!token.isEmpty() && !Session::hasAccount()) {
        // A session must run under its account, or its records would be
        // written where no account finds them again: sign in once more.
        try {
            co_await TokenStorage::forgetTokens();
        } catch (...) {
        }
        token.clear();
    }
    co_return token.isEmpty() ? QStringLiteral("LoginScreen") : QStringLiteral("MainScreen");
}

void SplashController::start() {
    [](SplashController *self) -> QCoro::Task<void> {
        QPointer<SplashController> guard(self);
        const QString screen = co_await self->checkSession();
        if (guard) // the splash may be gone meanwhile
            emit guard->decided(screen);
    }(this);
}

#include "splash_controller.moc"
