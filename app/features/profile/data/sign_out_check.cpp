#include "sign_out_check.h"

#include <QStringList>
#include <memory>

#include "core/api/api_client.h"

#include "core/offline/connectivity.h"
#include "core/offline/offline_queue.h"
#include "core/offline/refused_writes.h"
#include "core/providers/provider_container.h"
#include "features/pos/data/pos_refus.h"
#include "features/pos/data/pos_sessions.h"
#include "features/pos/data/pos_sync_service.h"

namespace {
// The refused writes the message names one by one; past them, how many more.
constexpr qsizetype kRefusShown = 3;

// "1 vente non envoyée", "2 ventes non envoyées".
SignOutLine counted(int n, const char *one, const char *several) {
    return {QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : several)), true};
}

SignOutLine said(const QString &text) {
    return {text, false};
}
} // namespace

QList<SignOutLine> signOutLines(const SignOutWork &work, bool offline, SignOutSend send) {
    QList<SignOutLine> lines;
    if (send == SignOutSend::Sent && !work.aEnvoyer())
        lines.append(said(work.refusees > 0 ? QStringLiteral("Tout ce qui pouvait partir a été envoyé.")
                                            : QStringLiteral("Tout a été envoyé.")));
    if (!work.vide()) {
        lines.append(said(work.aEnvoyer() || work.refusees > 0
                              ? QStringLiteral("Des éléments ne sont pas encore envoyés :")
                              : QStringLiteral("Des commandes ne sont pas terminées :")));
        if (work.ecritures > 0)
            lines.append(
                counted(work.ecritures, "opération en attente d'envoi", "opérations en attente d'envoi"));
        if (work.ventes > 0)
            lines.append(
                counted(work.ventes, "vente non envoyée à la finance", "ventes non envoyées à la finance"));
        if (work.commandes > 0)
            lines.append(counted(work.commandes,
                                 "commande ouverte (gardée sur cet appareil pour votre compte)",
                                 "commandes ouvertes (gardées sur cet appareil pour votre compte)"));
        if (work.refusees > 0) {
            lines.append(counted(work.refusees,
                                 "envoi refusé par le serveur, gardé pour votre compte : à corriger ou supprimer",
                                 "envois refusés par le serveur, gardés pour votre compte : à corriger ou supprimer"));
            for (const QString &refus : work.refus)
                lines.append(said(QStringLiteral("– ") + refus));
            if (work.refusees > work.refus.size())
                lines.append(said(QStringLiteral("– et %1 autre(s)").arg(work.refusees - work.refus.size())));
        }
        if (work.aEnvoyer() && offline)
            lines.append(
                said(QStringLiteral("Hors ligne : ils seront envoyés à votre prochaine connexion.")));
        else if (work.aEnvoyer() && send == SignOutSend::Failed)
            lines.append(said(
                QStringLiteral("L'envoi n'a pas abouti : ils restent sur cet appareil pour votre compte.")));
        else if (work.aEnvoyer() && send == SignOutSend::Unreachable)
            lines.append(said(QStringLiteral("Le serveur est injoignable : ils restent sur cet appareil "
                                             "pour votre compte. Vérifiez votre connexion.")));
    }
    lines.append(said(QStringLiteral("Voulez-vous vous déconnecter ?")));
    return lines;
}

QString signOutMessage(const SignOutWork &work, bool offline, SignOutSend send) {
    QStringList texts;
    for (const SignOutLine &line : signOutLines(work, offline, send))
        texts.append(line.item ? QStringLiteral("• ") + line.text : line.text);
    return texts.join(QLatin1Char('\n'));
}

SignOutCheck::SignOutCheck(QObject *parent) : QObject(parent), m_container(ProviderContainer::current()) {
    if (m_container)
        connect(m_container->notifier<Connectivity>(), &Connectivity::offlineChanged, this,
                &SignOutCheck::changed);
}

bool SignOutCheck::offline() const {
    return m_container && m_container->notifier<Connectivity>()->offline();
}

bool SignOutCheck::canSend() const {
    return m_work.aEnvoyer() && !offline();
}

QString SignOutCheck::message() const {
    return signOutMessage(m_work, offline(), m_send);
}

QVariantList SignOutCheck::lines() const {
    QVariantList rows;
    for (const SignOutLine &line : signOutLines(m_work, offline(), m_send))
        rows.append(QVariantMap{{QStringLiteral("text"), line.text}, {QStringLiteral("item"), line.item}});
    return rows;
}

void SignOutCheck::check() {
    if (m_checking || !m_container)
        return;
    // A send the user left running: the dialog opens on it, busy.
    if (m_sending) {
        emit ready();
        return;
    }
    [](SignOutCheck *check) -> QCoro::Task<void> {
        QPointer<SignOutCheck> self(check);
        check->m_checking = true;
        check->m_send = SignOutSend::NotTried;
        emit check->changed();
        co_await check->count();
        if (!self)
            co_return;
        check->m_checking = false;
        emit check->changed();
        emit check->ready();
    }(this);
}

void SignOutCheck::sendFirst() {
    send();
}

// Each count is read from where the work is kept, not from a figure shown
// elsewhere: what the user is told must be what leaves with the session.
QCoro::Task<void> SignOutCheck::count() {
    QPointer<SignOutCheck> self(this);
    QPointer<ProviderContainer> container = m_container;
    if (!container)
        co_return;
    SignOutWork work;
    OfflineQueue *queue = container->notifier<OfflineQueue>();
    try {
        co_await queue->current();
        work.ecritures = queue->count();
    } catch (...) {
        // An unreadable queue stays stored as it is; it cannot be counted.
    }
    if (!container)
        co_return;
    int ventesRefusees = 0;
    try {
        const QList<RefusedWrite> refused = co_await container->notifier<RefusedWrites>()->all();
        work.refusees = int(refused.size());
        for (const RefusedWrite &w : refused) {
            if (w.kind == QLatin1String(VentesRefusees::kKind))
                ++ventesRefusees;
            if (work.refus.size() < kRefusShown)
                work.refus.append(w.label + QStringLiteral(" — ") + w.reason);
        }
    } catch (...) {
    }
    if (!container)
        co_return;
    try {
        // A refused sale is told with the refusals, not as one to send.
        const int ventes = co_await container->notifier<PosSyncService>()->nombreNonSynchronisees();
        work.ventes = std::max(0, ventes - ventesRefusees);
    } catch (...) {
    }
    try {
        work.commandes = co_await PosSessions::instance()->nombreCommandesOuvertes();
    } catch (...) {
    }
    if (!self)
        co_return;
    m_work = work;
    emit changed();
}

// The queue first, then the sales: each goes as far as the back end takes
// it, and what it refuses stays for a later run. The user sees what is left
// and chooses again.
QCoro::Task<void> SignOutCheck::send() {
    if (m_sending || m_checking || !m_container)
        co_return;
    QPointer<SignOutCheck> self(this);
    QPointer<ProviderContainer> container = m_container;
    m_sending = true;
    emit changed();
    // Whether anything reached the back end: a send that never got an
    // answer says the back end cannot be reached, not only that it failed.
    auto heard = std::make_shared<bool>(false);
    const QMetaObject::Connection listening =
        connect(&BackEndReach::instance(), &BackEndReach::heard, this, [heard] { *heard = true; });
    try {
        co_await container->notifier<OfflineQueue>()->synchroniser();
    } catch (...) {
    }
    if (container) {
        try {
            co_await container->notifier<VentesNonSyncNotifier>()->synchroniser();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    disconnect(listening);
    co_await count();
    if (!self)
        co_return;
    m_send = !m_work.aEnvoyer() ? SignOutSend::Sent : *heard ? SignOutSend::Failed : SignOutSend::Unreachable;
    m_sending = false;
    emit changed();
}
