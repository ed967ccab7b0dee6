#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// A quote: the priced offer written for a client before an event, kept on
// this device only (see DevisStore). Totals, deposit and balance are never
// stored: they come from the lines at every reading. The total is unrounded
// (a screen or the PDF rounds it when it writes it); the deposit is whole
// francs of the total as printed and the balance what is left of it, so
// that the two the client reads add up to the total (MoneySplit).

enum class DevisStatut { brouillon, envoye, signe, refuse, converti };

namespace DevisStatuts {
// In the order of the list's filter chips.
APP_EXPORT QList<DevisStatut> tous();
APP_EXPORT QString nom(DevisStatut statut);
// A name that is none of the five reads as a draft.
APP_EXPORT DevisStatut depuisNom(const QString &nom);
APP_EXPORT QString label(DevisStatut statut);
// A theme colour's name (AppColors): "textMuted", "info", "success"...
APP_EXPORT QString couleur(DevisStatut statut);
} // namespace DevisStatuts

struct APP_EXPORT LigneDevis {
    QString designation;
    double quantite = 1;
    double prixUnitaire = 0;

    double montant() const { return quantite * prixUnitaire; }
    bool operator==(const LigneDevis &) const = default;
    // Throws FormatError on a value of the wrong kind.
    static LigneDevis fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT Devis {
    QString id;
    QString reference;
    QString clientNom;
    QString clientTel;
    QString clientEmail;
    std::optional<QString> espaceId;
    std::optional<QString> espaceNom;
    QString typeEvenement = QStringLiteral("mariage");
    QString nomEvenement;
    std::optional<QDateTime> dateDebut;
    std::optional<QDateTime> dateFin;
    qint64 nbInvites = 50;
    QList<LigneDevis> lignes;
    double acomptePct = 30;
    qint64 validiteJours = 15;
    QString conditions;
    DevisStatut statut = DevisStatut::brouillon;
    std::optional<QString> signatureBase64;
    std::optional<QDateTime> signeLe;
    std::optional<QString> signeParNom;
    QDateTime createdAt;
    // The deposit was recorded as received: only then does a reservation
    // made from the quote, or its contract, say it was paid.
    bool acompteEncaisse = false;
    // The reservation the quote became, once the back end said so.
    std::optional<QString> reservationId;
    // The Idempotency-Key of its conversion, kept from the first attempt on:
    // an attempt whose answer was lost is sent again under the same key and
    // the back end gives back the reservation it made, never a second one.
    std::optional<QString> cleConversion;

    // Ten years: the longest validity the form takes.
    static constexpr qint64 kValiditeMaxJours = 3650;

    static inline const QString kConditionsStandard = QStringLiteral(
        "Ce devis est valable pour la durée indiquée ci-dessus. La réservation est confirmée à réception de "
        "l'acompte. Le solde est dû au plus tard le jour de l'événement.");

    // A new draft created at `now`: id its instant in microseconds, reference
    // "DEV-<yyyyMMdd>-<100…999>", the defaults of a new quote.
    static Devis nouveau(const QDateTime &now = QDateTime::currentDateTime());

    double montantTotal() const;
    double acompteMontant() const;
    double solde() const;
    QDateTime dateValidite() const { return createdAt.addSecs(validiteJours * 24 * 3600); }
    // Only a sent quote expires; its stored status stays "envoye".
    bool isExpire(const QDateTime &now = QDateTime::currentDateTime()) const;
    bool estSigne() const { return statut == DevisStatut::signe || signatureBase64.has_value(); }

    // The quote as a reservation map, for the contract, the signature screen
    // and the export sheet's WhatsApp text. The deposit shows as paid only
    // when it was recorded as received.
    QVariantMap toReservationMap() const;
    // What is missing to convert it (a space, the dates), in French; empty
    // when it can be converted.
    QString manquePourConvertir() const;
    // The body of the reservation made from it; "acompteVerse" is the
    // deposit only when it was recorded as received, 0 otherwise.
    QJsonObject conversionBody() const;

    // Whether the client signed something else than `autre` holds: lines,
    // amounts, dates or deposit differ.
    bool memesTermes(const Devis &autre) const;
    // This quote saved over `avant`: a signature given to other terms no
    // longer stands, so it goes, and a signed quote is a draft again.
    Devis enregistreSur(const Devis &avant) const;

    // Takes from `formulaire` what the quote form edits: the client, the
    // event, the space, the dates, the guests, the lines, the deposit, the
    // validity and the conditions.
    void appliquerFormulaire(const Devis &formulaire);
    // The same, only for what `formulaire` changed from `ouvert`, the quote
    // as that form opened on it: a value it merely showed stays as stored,
    // which a save made meanwhile may have changed.
    void appliquerFormulaire(const Devis &formulaire, const Devis &ouvert);
    // The keys of toJson whose value differs from `avant`'s, a key that
    // went as null: what to set on the stored record.
    QJsonObject clesModifieesDepuis(const Devis &avant) const;

    // Throws FormatError when a required key is missing or a value has the
    // wrong kind.
    static Devis fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

namespace DevisTextes {
// ISO 8601 of the local time without zone, milliseconds always, and three
// more digits when the microseconds are not zero (Qt keeps milliseconds).
APP_EXPORT QString isoLocal(const QDateTime &value);
// "3", "2,5": a quantity as the screens and the PDF write it.
APP_EXPORT QString quantite(double value);
// "30", "12,5": a percentage.
APP_EXPORT QString pourcentage(double value);
} // namespace DevisTextes

Q_DECLARE_METATYPE(Devis)
