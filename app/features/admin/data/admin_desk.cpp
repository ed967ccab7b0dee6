/*
 * Carries out the console's actions and its user search, and reports their outcome to the screens.
 * An AdminDesk action goes through run(), which allows one at a time per desk and drops calls made
 * meanwhile. Once the server has accepted a change, the action invalidates the provider showing it
 * or emits a signal, and exceptions end as a snack. Screens may close during a wait, so the
 * coroutines hold a QPointer to their object and check it before touching it again.
 * AdminUserSearch stands apart: it has no busy lock and numbers its searches instead.
 */
#include "admin_desk.h"

#include <QJsonObject>
#include <QPointer>

#include "admin_api.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/navigation/navigator.h"
#include "core/providers/provider_container.h"
#include "core/session/impersonation.h"
#include "core/session/session.h"
#include "core/shell.h"

namespace {
// Evaluated during static initialization, so that the screens are known by name before one is
// opened. The && chain stops at the first registration that returns false, leaving the following
// ones undone.
const bool registered =
    Navigator::registerScreen(QStringLiteral("AdminConsoleScreen"),
                              QStringLiteral("features/admin/presentation/AdminConsoleScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminUsersScreen"),
                              QStringLiteral("features/admin/presentation/AdminUsersScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminOrganizationsScreen"),
                              QStringLiteral("features/admin/presentation/AdminOrganizationsScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminOrgDetailScreen"),
                              QStringLiteral("features/admin/presentation/AdminOrgDetailScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminActivityScreen"),
                              QStringLiteral("features/admin/presentation/AdminActivityScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminBetaScreen"),
                              QStringLiteral("features/admin/presentation/AdminBetaScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("AdminLandingScreen"),
                              QStringLiteral("features/admin/presentation/AdminLandingScreen.qml"));

// Called inside the try blocks of the actions, so a missing container ends as an error snack
// instead of a crash. It also comes before any use of the container in those blocks, which is why
// invalidate() is called there without another null check.
ApiClient *clientOf(ProviderContainer *container) {
    if (!container)
        throw std::runtime_error("Application non démarrée");
    return container->notifier<ApiClient>();
}

void snackError(const QString &text) {
    Shell::instance()->showSnack(text, 4000, true);
}
} // namespace

// The container is looked up once, here, and used by all later actions of this desk.
AdminDesk::AdminDesk(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    Q_UNUSED(registered);
}

// Runs one action under the busy flag. The work starts at once, in the caller's stack, up to its
// first real wait, then goes on by itself since the returned task is not kept. Work must catch its
// own exceptions: one that escaped would skip the reset below and leave the desk busy for good.
template <typename Work> void AdminDesk::run(Work work) {
    if (m_busy)
        return;
    m_busy = true;
    emit busyChanged();
    // This lambda captures nothing on purpose: it is a temporary, gone at the first suspension,
    // while its parameters are kept in the coroutine frame. Holding work there also keeps alive
    // the captures that the action reads after its own waits.
    [](QPointer<AdminDesk> self, Work work) -> QCoro::Task<void> {
        co_await work(self);
        if (!self)
            co_return;
        self->m_busy = false;
        emit self->busyChanged();
    }(QPointer<AdminDesk>(this), std::move(work));
}

void AdminDesk::saveSetting(const QString &key, const QString &value) {
    // Captures are copies, since the key and value references may be dead by the time the request
    // resumes.
    run([key, value, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        try {
            // The temporary AdminApi lives to the end of the full expression, co_await included,
            // so it outlasts the call.
            co_await AdminApi(clientOf(container)).setSetting(key, value);
            // Done even if the desk is gone, because the setting has changed on the server and
            // other watchers need the new value; only the snack depends on the desk.
            container->invalidate(adminSettingsProvider);
            if (self)
                Shell::instance()->showSnack(QStringLiteral("Réglage enregistré"), 4000);
        } catch (...) {
            if (self)
                snackError(failureText(std::current_exception()));
        }
    });
}

// No provider is invalidated here: activeChanged tells the listeners which user changed and to
// what state. It is emitted only after the server has accepted the change.
void AdminDesk::setUserActive(const QString &userId, bool active, const QString &successText) {
    run([userId, active, successText,
         container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        try {
            co_await AdminApi(clientOf(container)).setActive(userId, active);
            if (!self)
                co_return;
            emit self->activeChanged(userId, active);
            Shell::instance()->showSnack(successText, 4000);
        } catch (...) {
            if (self)
                snackError(failureText(std::current_exception()));
        }
    });
}

void AdminDesk::setMemberActive(const QString &orgId, const QString &userId, bool active) {
    run([orgId, userId, active, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        try {
            co_await AdminApi(clientOf(container)).setActive(userId, active);
            // Invalidates the detail of this one organisation, the provider being keyed by its id;
            // the others keep what they have read.
            container->invalidate(adminOrgDetailProvider, orgId);
            if (self)
                Shell::instance()->showSnack(
                    active ? QStringLiteral("Membre réactivé") : QStringLiteral("Membre suspendu"), 4000);
        } catch (...) {
            if (self)
                snackError(failureText(std::current_exception()));
        }
    });
}

// The work begins inside run() while the desk is still there, which is why self is used without a
// check; viewAsNow then does its own checking after the waits.
void AdminDesk::viewAs(const QString &userId, const QString &name) {
    run([userId, name](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        co_await self->viewAsNow(userId, name);
    });
}

// Swaps the session for the target's in strict order: get the grant, check its token, read the
// account with that token, then start the view and reset navigation. A failure before start()
// leaves the current session as it was.
QCoro::Task<void> AdminDesk::viewAsNow(QString userId, QString name) {
    QPointer<AdminDesk> self(this);
    // Copied to a local because this may be deleted during a wait, after which m_container can no
    // longer be read.
    ProviderContainer *container = m_container;
    try {
        ApiClient *api = clientOf(container);
        const QJsonObject grant = co_await AdminApi(api).impersonate(userId);
        const QJsonValue access = grant.value(QStringLiteral("accessToken"));
        if (!access.isString() || access.toString().isEmpty())
            throw std::runtime_error("Jeton d'impersonation manquant.");
        const QJsonValue target = grant.value(QStringLiteral("target"));
        // A missing or malformed target gives an empty object and so an empty name; the name
        // passed by the caller is then shown instead.
        const QString targetName = target.toObject().value(QStringLiteral("name")).toVariant().toString();
        const QString shown = targetName.isEmpty() ? name : targetName;
        // Who the token belongs to, read with it before anything is stored:
        // the view runs in that account's own space, with its own role.
        RequestOptions withGrant;
        withGrant.bearer = access.toString();
        withGrant.opensSession = true;
        const QJsonValue me = co_await api->request("GET", QStringLiteral("/auth/me"), std::nullopt,
                                                    QueryParams(), false, withGrant);
        ImpersonationService::Grant swap;
        swap.access = access.toString();
        // The refresh token is optional: when absent, this is an empty string and the view still
        // starts.
        swap.refresh = grant.value(QStringLiteral("refreshToken")).toString();
        // The answer is wrapped under "user" to give userIdOf the shape it is passed here; an
        // empty id stops everything before the swap.
        swap.accountId = Session::userIdOf(QJsonObject{{QStringLiteral("user"), me.toObject()}});
        if (swap.accountId.isEmpty())
            throw Session::AccountUnknown();
        const QJsonValue role = me.toObject().value(QStringLiteral("role"));
        swap.role = role.isString() ? role.toString() : QString();
        co_await container->notifier<ImpersonationNotifier>()->start(swap, shown);
        // Waits for start() to finish, so that MainScreen opens on the new session. There is no
        // check of self: once the session is swapped, the admin screens must go even if the desk
        // already has.
        Navigator::instance()->replaceAll(QStringLiteral("MainScreen"));
    } catch (...) {
        if (self)
            snackError(failureText(std::current_exception()));
    }
}

// Shared by the three beta actions: makes the change, then rereads the requests. It takes change
// by value so that the closure, and the captures its coroutine reads, stay in this frame until the
// end. The catch covers the reread too, so the error snack can also follow a change that went
// through.
QCoro::Task<void> AdminDesk::betaChange(std::function<QCoro::Task<void>()> change) {
    QPointer<AdminDesk> self(this);
    ProviderContainer *container = m_container;
    try {
        co_await change();
        container->invalidate(adminBetaRequestsProvider);
        // Busy until the list, the counts and the switch show the new state.
        co_await container->read(adminBetaRequestsProvider);
    } catch (...) {
        if (self)
            Shell::instance()->showSnack(QStringLiteral("Erreur : ") + failureText(std::current_exception()),
                                         4000);
    }
}

void AdminDesk::setBetaEnabled(bool enabled) {
    run([enabled, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        // Takes copies of the values and the container, not the desk, so the request does not
        // depend on the desk surviving.
        const std::function<QCoro::Task<void>()> change = [enabled, container]() -> QCoro::Task<void> {
            co_await AdminApi(clientOf(container)).setBetaSettings(enabled);
        };
        co_await self->betaChange(change);
    });
}

void AdminDesk::setBetaStatus(const QString &id, const QString &status) {
    run([id, status, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        const std::function<QCoro::Task<void>()> change = [id, status, container]() -> QCoro::Task<void> {
            co_await AdminApi(clientOf(container)).setBetaStatus(id, status);
        };
        co_await self->betaChange(change);
    });
}

void AdminDesk::deleteBetaRequest(const QString &id) {
    run([id, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        const std::function<QCoro::Task<void>()> change = [id, container]() -> QCoro::Task<void> {
            co_await AdminApi(clientOf(container)).deleteBetaRequest(id);
        };
        co_await self->betaChange(change);
    });
}

void AdminDesk::saveLanding(const QVariantMap &texts) {
    QJsonObject content;
    // Values become trimmed strings: "  Bonjour " is sent as "Bonjour", and a blank text is still
    // sent, as "". The object is built before run() so that the action owns its own copy.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        content.insert(it.key(), it.value().toString().trimmed());
    run([content, container = m_container](QPointer<AdminDesk> self) -> QCoro::Task<void> {
        try {
            co_await AdminApi(clientOf(container)).saveLanding(content);
            // Comes before the check of self, so the next read of the texts is fresh even if the
            // screen has closed.
            container->invalidate(adminLandingProvider);
            if (!self)
                co_return;
            emit self->saved();
            Shell::instance()->showSnackTone(
                QStringLiteral("Textes enregistrés — visibles au prochain chargement de la page."),
                QStringLiteral("success"));
        } catch (...) {
            if (self)
                snackError(QStringLiteral("Échec : ") + failureText(std::current_exception()));
        }
    });
}

void AdminUserSearch::search(const QString &text) {
    searchNow(text);
}

// Counts characters after trimming, so " a " is refused without a request; the results already
// shown stay in place.
QCoro::Task<void> AdminUserSearch::searchNow(QString text) {
    const QString wanted = text.trimmed();
    if (wanted.size() < 2) {
        m_error = QStringLiteral("Saisissez au moins 2 caractères.");
        emit changed();
        co_return;
    }
    QPointer<AdminUserSearch> self(this);
    // Each accepted search takes the next number. If search 1 is still waiting when search 2
    // starts, the member is 2; answer 1 then compares 1 with 2 and leaves without touching the
    // loading flag, which now belongs to search 2.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit changed();
    QVariantList results;
    QString error;
    try {
        const QJsonArray answer =
            co_await AdminApi(clientOf(ProviderContainer::current())).searchUsers(wanted);
        results = answer.toVariantList();
    } catch (...) {
        // Kept in a local rather than shown at once, so that a late failure meets the same check
        // as a late answer.
        error = failureText(std::current_exception());
    }
    // Only the latest search speaks: an older answer arriving late is dropped.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_loading = false;
    // An empty error stands for success. After a failure the previous results remain, next to the
    // error message.
    if (error.isEmpty())
        self->m_results = results;
    self->m_error = error;
    emit self->changed();
}

// Updates the flag in the results already held, without a new search. An unknown id changes
// nothing, though changed() is still emitted.
void AdminUserSearch::setActive(const QString &userId, bool active) {
    for (QVariant &item : m_results) {
        QVariantMap user = item.toMap();
        if (user.value(QStringLiteral("id")).toString() == userId) {
            user.insert(QStringLiteral("isActive"), active);
            // toMap() returned a copy, so the edited map has to be stored back into the list.
            item = user;
        }
    }
    emit changed();
}
