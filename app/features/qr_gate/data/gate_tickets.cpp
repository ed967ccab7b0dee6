/*
 * Admits a ticket sold on this device and words the outcome as a gate verdict, or gives nothing
 * when the code is not one of those tickets. The admission is awaited first and the verdict is
 * built from its outcome alone. An admission also invalidates the reservation's ticket list before
 * the verdict goes back to the caller.
 */
#include "gate_tickets.h"

#include "core/event_tickets/event_tickets.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences.h"

namespace {
using Outcome = EventTickets::Entree::Outcome;

QrGate::Verdict verdict(bool autorise, const QString &nom, const QString &details) {
    QrGate::Verdict v;
    v.autorise = autorise;
    v.nom = nom;
    v.details = details;
    return v;
}

// An invalid time prints as a dash, so "Entré à " is never left without an ending.
QString hhmm(const QDateTime &at) {
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("HH:mm")) : QStringLiteral("—");
}
} // namespace

QCoro::Task<std::optional<QrGate::Verdict>> deviceTicketVerdict(QString code, QDateTime now) {
    const QString account = Preferences::instance().account();
    const EventTickets::Entree entree = co_await EventTickets::admettre(account, code, now);
    switch (entree.outcome) {
    case Outcome::NotATicket:
    case Outcome::Unknown:
        // The point of sale's tickets share the prefix: not this list's to judge.
        co_return std::nullopt;
    case Outcome::Unreadable:
        co_return verdict(false, QStringLiteral("Ticket illisible"),
                          QStringLiteral("La vente enregistrée n'a pas pu être lue"));
    case Outcome::AlreadyUsed:
        co_return verdict(false, QStringLiteral("Ticket déjà utilisé"),
                          QStringLiteral("Entré à ") + hhmm(entree.at));
    case Outcome::Admitted:
        break;
    }
    // A reservation's ticket tab on view shows the entry at once.
    if (ProviderContainer *container = ProviderContainer::current())
        container->invalidate(ticketsVendusProvider, entree.reservationId);
    QrGate::Verdict admitted = verdict(true, QStringLiteral("Ticket ") + entree.ticket.typeNom,
                                       QStringLiteral("Entrée à ") + hhmm(entree.at));
    // Set here because verdict() leaves the type empty: a refused ticket carries no type.
    admitted.type = QStringLiteral("TICKET");
    co_return admitted;
}
