#include "core/session/impersonation.h"

#include <QPointer>

#include "core/api/token_storage.h"
#include "core/navigation/navigator.h"
#include "core/permissions/roles.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/session/session_stamp.h"
#include "core/session/view_only.h"
#include "core/storage/preferences.h"

namespace {
// Secret-store entries, beside the tokens; they live as long as the session
// (TokenStorage::clear removes them with the tokens) and only while a view
// runs.
const QString kStashAccess = QStringLiteral("admin_stash_access");
const QString kStashRefresh = QStringLiteral("admin_stash_refresh");
const QString kStashAccount = QStringLiteral("admin_stash_account");
const QString kViewName = QStringLiteral("admin_view_name");
const bool kDeclared =
    TokenStorage::declareSessionSecret(kStashAccess) && TokenStorage::declareSessionSecret(kStashRefresh) &&
    TokenStorage::declareSessionSecret(kStashAccount) && TokenStorage::declareSessionSecret(kViewName);

// A view that could not begin: the administrator's tokens and space go back
// into the store, which may hold the viewed user's account or access token
// by then (each is written in its turn), and the set-aside session is
// forgotten. Left there, they would carry the administrator's next writes
// into the viewed user's organisation.
QCoro::Task<void> restoreStashed(QString previous) {
    const std::optional<QString> access = co_await TokenStorage::readSecret(kStashAccess);
    const std::optional<QString> refresh = co_await TokenStorage::readSecret(kStashRefresh);
    co_await Session::bindAccount(previous);
    if (access && !access->isEmpty())
        co_await TokenStorage::save(*access, refresh.value_or(QString()));
    const QStringList entries{kStashAccess, kStashRefresh, kStashAccount, kViewName};
    for (const QString &key : entries)
        co_await TokenStorage::eraseSecret(key);
}
} // namespace

QCoro::Task<void> ImpersonationService::enter(Grant grant, QString shownName) {
    Q_UNUSED(kDeclared);
    if (grant.access.isEmpty() || grant.accountId.isEmpty())
        throw std::runtime_error("Jeton d'impersonation manquant.");
    const std::optional<QString> stashed = co_await TokenStorage::readSecret(kStashAccess);
    if (!stashed || stashed->isEmpty()) {
        const std::optional<QString> access = co_await TokenStorage::getAccess();
        const std::optional<QString> refresh = co_await TokenStorage::getRefresh();
        const QString account = Preferences::instance().account();
        if (access)
            co_await TokenStorage::writeSecret(kStashAccess, *access);
        if (refresh)
            co_await TokenStorage::writeSecret(kStashRefresh, *refresh);
        co_await TokenStorage::writeSecret(kStashAccount, account);
    }
    co_await TokenStorage::writeSecret(kViewName, shownName);
    // Nothing is written in the viewed user's name from before its space is
    // current: a write kept there would go out under the user's own token.
    const bool wasViewing = ViewOnly::active();
    // The viewed user's space first, then its tokens: nothing of it is ever
    // read or written in the administrator's space.
    const QString previous = Preferences::instance().account();
    std::exception_ptr failure;
    // The administrator's session ends before the view begins: what it
    // still has running is its own and, refused as ended, kept for it, never
    // taken for a write of the view (refused, or dropped as such).
    SessionStamp::turn();
    try {
        co_await ViewOnly::begin();
        co_await Session::bindAccount(grant.accountId);
        co_await TokenStorage::save(grant.access, grant.refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!wasViewing) {
            bool restored = false;
            try {
                co_await restoreStashed(previous);
                restored = true;
            } catch (...) {
            }
            // Back in the administrator's own session, in the store as in
            // memory, it writes again; while the store still names the view
            // (it refused), the device stays a view and writes nothing.
            if (restored) {
                try {
                    co_await ViewOnly::end();
                } catch (...) {
                    // Over in memory: the administrator's session writes again.
                }
            }
        }
        Preferences::instance().setAccount(previous);
        SessionStamp::turn();
        std::rethrow_exception(failure);
    }
    if (grant.role.isEmpty())
        co_await Preferences::instance().remove(QStringLiteral("current_employee_role"));
    else
        co_await saveCurrentRole(Roles::fromName(grant.role, EmployeeRole::caissier));
}

QCoro::Task<void> ImpersonationService::exit() {
    const std::optional<QString> access = co_await TokenStorage::readSecret(kStashAccess);
    const std::optional<QString> refresh = co_await TokenStorage::readSecret(kStashRefresh);
    const std::optional<QString> account = co_await TokenStorage::readSecret(kStashAccount);
    if (access && !access->isEmpty()) {
        if (account && !account->isEmpty())
            co_await Session::bindAccount(*account);
        co_await TokenStorage::save(*access, refresh.value_or(QString()));
        // The view's session ends here, whatever it still has running.
        SessionStamp::turn();
    }
    const QStringList entries{kStashAccess, kStashRefresh, kStashAccount, kViewName};
    for (const QString &key : entries)
        co_await TokenStorage::eraseSecret(key);
    // The administrator's own session writes again. Without a set-aside
    // session the stored tokens are still the view's: it stays a view.
    if (access && !access->isEmpty())
        co_await ViewOnly::end();
}

QCoro::Task<QString> ImpersonationService::runningView() {
    const std::optional<QString> access = co_await TokenStorage::readSecret(kStashAccess);
    if (!access || access->isEmpty())
        co_return QString();
    const std::optional<QString> name = co_await TokenStorage::readSecret(kViewName);
    // A view whose name was lost still shows its bar, so it can be left.
    co_return name && !name->isEmpty() ? *name : QStringLiteral("un autre utilisateur");
}

QCoro::Task<ImpersonationService::SetAside> ImpersonationService::setAside() {
    SetAside tokens;
    tokens.access = (co_await TokenStorage::readSecret(kStashAccess)).value_or(QString());
    tokens.refresh = (co_await TokenStorage::readSecret(kStashRefresh)).value_or(QString());
    co_return tokens;
}

void ImpersonationNotifier::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void ImpersonationNotifier::forgetCachedRole() {
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(currentRoleProvider);
}

QCoro::Task<void> ImpersonationNotifier::start(ImpersonationService::Grant grant, QString name) {
    QPointer<ImpersonationNotifier> self(this);
    co_await ImpersonationService::enter(grant, name);
    if (!self)
        co_return;
    self->forgetCachedRole();
    self->setName(name);
}

QCoro::Task<void> ImpersonationNotifier::stop() {
    QPointer<ImpersonationNotifier> self(this);
    co_await ImpersonationService::exit();
    if (!self)
        co_return;
    self->forgetCachedRole();
    self->setName(QString());
}

QCoro::Task<void> ImpersonationNotifier::restore() {
    QPointer<ImpersonationNotifier> self(this);
    QString name;
    try {
        name = co_await ImpersonationService::runningView();
    } catch (...) {
        co_return; // no secret store: no view can have survived the restart
    }
    if (self && !name.isEmpty())
        self->setName(name);
}

void ImpersonationNotifier::quitter() {
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    [](QPointer<ImpersonationNotifier> self) -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await self->stop();
        } catch (...) {
            ok = false;
        }
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->busyChanged();
        if (ok)
            Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
    }(QPointer<ImpersonationNotifier>(this));
}
