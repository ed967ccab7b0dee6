#include "pos_refus.h"

#include <QPointer>

#include "core/json/composed_text.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"
#include "core/theme/formats.h"
#include "pos_sales_events.h"
#include "pos_storage.h"
#include "pos_sync_service.h"

namespace {
// A register's id and a sale's id in one: neither holds a line break.
QString idOf(const QString &caisseId, const QString &venteId) {
    return caisseId + QLatin1Char('\n') + venteId;
}

struct Ids {
    QString caisse;
    QString vente;
};

std::optional<Ids> idsOf(const QString &id) {
    const qsizetype cut = id.indexOf(QLatin1Char('\n'));
    if (cut < 0)
        return std::nullopt;
    return Ids{id.left(cut), id.mid(cut + 1)};
}

RefusalSource *ventesRefusees(ProviderContainer *container) {
    return new VentesRefusees(container);
}

[[maybe_unused]] const bool sourceAdded =
    RefusedWrites::addSource(QLatin1String(VentesRefusees::kSource), &ventesRefusees);

// The fields of a sale's post the user may correct: what the sale's own
// texts put in it. Its amount, date and reference are the sale's, not to
// be changed in the ledger alone.
RefusedKind refusedSale() {
    using Type = RefusedField::Type;
    return {QStringLiteral("Vente à la caisse"),
            {{QStringLiteral("libelle"), QStringLiteral("Libellé"), Type::Text},
             {QStringLiteral("notes"), QStringLiteral("Notes"), Type::Note},
             {QStringLiteral("reservationId"), QStringLiteral("Réservation liée (videz pour la détacher)"),
              Type::Text, {QStringLiteral("Réservation")}}}};
}
[[maybe_unused]] const bool kindDescribed =
    RefusedWrites::describe(QLatin1String(VentesRefusees::kKind), refusedSale());

// The sale as stored now among those that wait, if it still does.
QCoro::Task<std::optional<Vente>> enAttente(QString compte, QString caisseId, QString venteId) {
    const QList<Vente> ventes = co_await loadVentesEnAttente(compte, caisseId);
    for (const Vente &vente : ventes)
        if (vente.id == venteId)
            co_return vente;
    co_return std::nullopt;
}
} // namespace

VentesRefusees::VentesRefusees(ProviderContainer *container) : m_container(container) {
    connect(&PosSalesEvents::instance(), &PosSalesEvents::changed, this, &RefusalSource::changed);
}

RefusedWrite VentesRefusees::refusedWrite(const Vente &vente, const QString &caisseId) {
    const Vente::RefusPoussee refus = vente.syncRefus.value_or(Vente::RefusPoussee());
    const QString quoi = refus.contrepassation ? QStringLiteral("Annulation de la vente")
                                               : QStringLiteral("Vente");
    QString label = QStringLiteral("%1 du %2 · %3")
                        .arg(quoi, Formats::dateTime(vente.createdAt), Formats::money(vente.total));
    if (!vente.serveurNom.isEmpty())
        label += QStringLiteral(" · ") + fittedLine(vente.serveurNom, 40);
    return RefusedWrite{QLatin1String(kSource),
                        idOf(caisseId, vente.id),
                        QLatin1String(kKind),
                        label,
                        refus.statut,
                        refus.motif,
                        refus.le,
                        vente.prochainEnvoi(QDateTime::currentDateTime())};
}

QCoro::Task<QList<RefusedWrite>> VentesRefusees::refused() {
    QList<RefusedWrite> out;
    const QString compte = Preferences::instance().account();
    if (compte.isEmpty())
        co_return out;
    const QList<Vente> ventes = co_await ventesRefusees(compte);
    for (const Vente &vente : ventes)
        out.append(refusedWrite(vente, vente.caisseId));
    co_return out;
}

// Sent again through the push itself, so it keeps its place among the
// register's sales and its marks; a push already running when it was
// lifted may have read the sales before: it is run once more.
QCoro::Task<ResendOutcome> VentesRefusees::resend(QString id, std::optional<QJsonObject> corrected) {
    const std::optional<Ids> ids = idsOf(id);
    const QString compte = Preferences::instance().account();
    if (!ids || compte.isEmpty())
        co_return ResendOutcome::Gone;
    const QPointer<ProviderContainer> container(m_container);
    const std::optional<Vente> avant = co_await enAttente(compte, ids->caisse, ids->vente);
    if (!avant || !avant->syncRefus || !container)
        co_return ResendOutcome::Gone;
    co_await reprendreVenteRefusee(compte, ids->caisse, ids->vente, avant->syncEssai + 1, corrected);
    for (int run = 0; run < 2 && container; ++run) {
        try {
            co_await container->notifier<VentesNonSyncNotifier>()->synchroniser();
        } catch (...) {
            // What was not sent waits, and says so below.
        }
        const std::optional<Vente> apres = co_await enAttente(compte, ids->caisse, ids->vente);
        if (!apres)
            co_return ResendOutcome::Sent;
        if (apres->syncRefus)
            co_return ResendOutcome::RefusedAgain;
        // Its transaction taken, what waits now is a cancellation's reversal.
        if (apres->synced != avant->synced)
            co_return ResendOutcome::Sent;
    }
    co_return ResendOutcome::Waiting;
}

QCoro::Task<bool> VentesRefusees::discard(QString id) {
    const std::optional<Ids> ids = idsOf(id);
    const QString compte = Preferences::instance().account();
    if (!ids || compte.isEmpty())
        co_return false;
    const std::optional<Vente> vente = co_await enAttente(compte, ids->caisse, ids->vente);
    if (!vente || !vente->syncRefus)
        co_return false;
    co_return co_await abandonnerVenteRefusee(compte, ids->caisse, ids->vente, vente->syncRefus->contrepassation,
                                              vente->annule);
}
