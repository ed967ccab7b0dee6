#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/app_export.h"
#include "core/providers/provider_container.h"

// The tickets a reservation sells from this device: its ticket types
// ("billetterie_types_<reservation id>") and the tickets sold
// ("billetterie_ventes_<reservation id>"), each a DeviceRecordList of the
// account, one record per row. The reservation's ticket tab writes them;
// the access gate admits a sold ticket once, by its code. The back end
// knows nothing of these tickets.

// One ticket type of the event. `vendu` is stored beside it and moves in
// the same commit as each sale, under the seat that sale claimed.
struct APP_EXPORT TypeTicket {
    QString id; // its moment of creation in epoch milliseconds
    QString nom;
    double prix = 0; // FCFA
    qint64 quota = 0;
    qint64 vendu = 0;

    QJsonObject toJson() const;
    // Throws FormatError for a missing key or a value of the wrong type.
    static TypeTicket fromJson(const QJsonObject &json);
};

// One ticket sold on this device.
struct APP_EXPORT TicketVendu {
    QString id; // the moment of sale in epoch milliseconds
    QString typeId;
    QString typeNom; // its type's name and price at the time of sale
    double prix = 0;
    QString codeQr; // "TKT_…", see EventDayCodes::ticketCode
    QDateTime createdAt;
    bool scanned = false;
    // When the access gate let it in (stored by the gate, with `scanned`).
    std::optional<QDateTime> entreeA;

    QJsonObject toJson() const;
    static TicketVendu fromJson(const QJsonObject &json);
};

Q_DECLARE_METATYPE(TypeTicket)
Q_DECLARE_METATYPE(TicketVendu)

namespace EventTickets {

inline const QString kTicketPrefix = QStringLiteral("TKT_");
// The quota of a type typed without one.
inline constexpr qint64 kQuotaParDefaut = 999;

// In stored order (of creation, of sale): the records that read. One that
// does not is left out and stays stored as it is, so that a damaged ticket
// never hides the others.
APP_EXPORT QCoro::Task<QList<TypeTicket>> loadTypesTicket(QString account, QString reservationId);
APP_EXPORT QCoro::Task<QList<TicketVendu>> loadTicketsVendus(QString account, QString reservationId);

// Stores one more type at the end of the reservation's list, under an id
// no other type holds (two created within a millisecond stay two).
APP_EXPORT QCoro::Task<TypeTicket> ajouterType(QString account, QString reservationId, QString nom,
                                               double prix, qint64 quota, QDateTime now);

// Sells one ticket of the type: the ticket, its code's entry for the gate
// and the type's new count are one commit, which claims the type's next
// seat; two sales that overlap take two seats, never one, and none is sold
// past the quota.
struct Vente {
    enum class Outcome { Sold, Full, NoType };
    Outcome outcome = Outcome::NoType;
    TicketVendu ticket;
};
APP_EXPORT QCoro::Task<Vente> vendre(QString account, QString reservationId, QString typeId, QDateTime now);

// The access gate's question about a "TKT_" code: the ticket sold on this
// device with that code is let in once, the admission one commit that takes
// its claim, so a second scan (on this gate or another window) is refused.
struct Entree {
    enum class Outcome {
        NotATicket, // not a "TKT_" code: the gate asks the back end
        Unknown,    // no ticket sold on this device has that code
        Unreadable, // the sold ticket cannot be read
        Admitted,
        AlreadyUsed,
    };
    Outcome outcome = Outcome::NotATicket;
    TicketVendu ticket;
    QString reservationId;
    QDateTime at; // the admission, or the earlier one
};
APP_EXPORT QCoro::Task<Entree> admettre(QString account, QString code, QDateTime now);

} // namespace EventTickets

// A reservation's ticket types (QList<TypeTicket>) and sold tickets
// (QList<TicketVendu>), by reservation id; dropped when no screen watches
// them, read again when the account changes.
APP_EXPORT extern const ProviderDef typesTicketProvider;
APP_EXPORT extern const ProviderDef ticketsVendusProvider;
