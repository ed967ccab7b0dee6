#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app_export.h"

// The point-of-sale records: plain values with a JSON form. Readers throw
// FormatError when a required key is missing, has the wrong JSON type or
// holds a figure beyond the bounds below; an unknown enumeration name reads
// as the enumeration's fallback.

// What a stored record may hold. A figure beyond these is damage, not a
// sale: it is refused where it is read, so no total, label or stock built
// from it can overflow.
namespace PosLimites {
// 100 milliards FCFA, as the back end bounds every amount.
inline constexpr qint64 kMontantMax = 100'000'000'000;
// Units in one line of an order, a sale or a table.
inline constexpr int kQuantiteMax = 1'000'000;
// A product's stock, as the back end bounds it.
inline constexpr int kStockMax = 10'000'000;
inline constexpr int kNumeroTableMax = 10'000;
// The selected order of a register's session.
inline constexpr int kIndexMax = 10'000;
} // namespace PosLimites

enum class CategorieProduit { ticket, boisson, nourriture, service, autre };
enum class ModePaiement { especes, orangeMoney, wave, mtnMoney, carte };
enum class StatutTable { libre, occupee, attentAddition };
enum class StatutCmdLigne { enAttente, enPreparation, pret, servi };
enum class MotifRemise { fidelite, promotion, offert, erreur, autre };
enum class MotifAnnulation { erreurCaisse, insatisfaction, doublon, autre };

// Wire names, in declaration order (the order every screen lists them in).
APP_EXPORT const QStringList &categorieNames();
APP_EXPORT const QStringList &modePaiementNames();
APP_EXPORT const QStringList &statutTableNames();
APP_EXPORT const QStringList &statutCmdNames();
APP_EXPORT const QStringList &motifRemiseNames();
APP_EXPORT const QStringList &motifAnnulationNames();

// Label and colour tables, indexed by the enumeration's value.
APP_EXPORT const QStringList &categorieLabels();
APP_EXPORT const QStringList &categorieEmojis();
APP_EXPORT const QStringList &modePaiementLabels();
APP_EXPORT const QStringList &statutTableLabels();
APP_EXPORT const QList<quint32> &statutTableColors();
APP_EXPORT const QStringList &statutCmdLabels();
APP_EXPORT const QList<quint32> &statutCmdColors();
APP_EXPORT const QStringList &motifRemiseLabels();
APP_EXPORT const QStringList &motifAnnulationLabels();

template <typename E> QString labelOf(const QStringList &table, E value) {
    return table.value(int(value));
}

// The category's label in the words of the organisation's main sector.
APP_EXPORT QString posCategorieLabel(const QString &secteur, CategorieProduit categorie);

// Local date-time as stored: ISO-8601 with milliseconds (and microseconds
// when set), no zone designator.
APP_EXPORT QString posMomentText(const QDateTime &moment);

struct APP_EXPORT Caisse {
    QString id;
    QString nom;
    QDateTime createdAt;

    static Caisse fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// A waiter. The PIN is kept only as a salted SHA-256.
struct APP_EXPORT Serveur {
    QString id;
    QString nom;
    QString pinSalt; // 32 lower-case hex characters (16 random bytes)
    QString pinHash; // 64 lower-case hex characters
    // May authorise what needs a manager (a cancellation); "manager", written only when true.
    bool manager = false;
    // True when the record was read from a clear "pin" and must be stored again.
    bool pinConverti = false;

    static Serveur nouveau(const QString &id, const QString &nom, const QString &pin, bool manager = false);
    bool verifierPin(const QString &saisi) const;

    static Serveur fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT Produit {
    QString id;
    QString nom;
    CategorieProduit categorie = CategorieProduit::autre;
    double prix = 0;
    std::optional<int> stock;
    QString imageUrl; // empty when none

    bool hasImage() const { return !imageUrl.isEmpty(); }
    friend bool operator==(const Produit &, const Produit &) = default;
    static Produit fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT LignePanier {
    Produit produit;
    int quantite = 0;

    LignePanier copyWith(int nouvelleQuantite) const { return {produit, nouvelleQuantite}; }
    static LignePanier fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT Remise {
    bool estPourcentage = false;
    double valeur = 0;
    MotifRemise motif = MotifRemise::autre;
    QString accordePar; // empty when none

    // The discount on `brut` in whole FCFA, never below 0 nor above `brut`.
    double calculer(double brut) const;
    // "-10%" or "-2 000 F"; given the order's gross, a fixed discount reads
    // as what it takes off that order (never more than its total).
    QString labelCourt(std::optional<double> brut = std::nullopt) const;
    static Remise fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT PaiementLigne {
    ModePaiement mode = ModePaiement::especes;
    double montant = 0;

    static PaiementLigne fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT LigneVente {
    QString nomProduit;
    CategorieProduit categorie = CategorieProduit::autre;
    double prixUnitaire = 0;
    int quantite = 0;
    QString qrCode; // empty when none
    // The product whose counted stock this line took off, so a cancellation
    // can give it back; empty when it took none (stock not counted, or a
    // sale stored before lines kept it).
    QString stockProduitId;

    static LigneVente fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT Vente {
    QString id;
    QString caisseId;
    QString serveurNom;
    QString reservationId;
    QString clientNom;
    QString clientTel;
    QList<LigneVente> lignes;
    double total = 0;
    double totalBrut = 0;
    std::optional<Remise> remise;
    bool recuWaSent = false;
    QList<PaiementLigne> paiementsMixtes;
    ModePaiement modePaiement = ModePaiement::especes;
    QDateTime createdAt;
    bool annule = false;
    std::optional<MotifAnnulation> motifAnnulation;
    QDateTime annuleLe; // invalid when none
    bool synced = false;
    bool syncReversed = false;
    // Its transaction was (or was about to be) posted, the answer unknown:
    // the ledger may hold it. "syncAttempted", written only when true.
    bool syncAttempted = false;

    // The back end refused its transaction (or, `contrepassation`, its
    // reversal) for good: the push passes it by, and the sales after it
    // go on, until the user sends it again or gives it up. "syncRefus",
    // absent or null when none.
    struct RefusPoussee {
        int statut = 0;
        QString motif; // the back end's message, in French
        QDateTime le;
        bool contrepassation = false;
    };
    std::optional<RefusPoussee> syncRefus;
    // The post as the user corrected it after a refusal, sent in place of
    // the one made from the sale ("syncCorps"), and how many times the user
    // sent it again ("syncEssai"): each time under a key of its own, since
    // the back end keeps its refusal under the first.
    std::optional<QJsonObject> syncCorps;
    int syncEssai = 0;
    // The user gave its push up after a refusal: marked pushed, it is never
    // posted, nor is its cancellation ("syncAbandon", written only when true).
    bool syncAbandon = false;

    struct Changes {
        std::optional<bool> annule;
        std::optional<QDateTime> annuleLe;
        std::optional<MotifAnnulation> motifAnnulation;
        std::optional<bool> recuWaSent;
        std::optional<bool> synced;
        std::optional<bool> syncReversed;
        std::optional<bool> syncAttempted;
    };
    Vente copyWith(const Changes &changes) const;
    // The JSON keys that `changes` sets, as copyWith would write them: what
    // a writer stores so that it touches nothing else of the sale.
    static QJsonObject keysOf(const Changes &changes);

    static Vente fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    static QJsonObject refusJson(const RefusPoussee &refus);

    // The finance transaction of the sale (money in), and the reversal of a
    // cancelled one (money out; `maintenant` dates it when the sale has no
    // cancellation time).
    QJsonObject toFinanceTransaction() const;
    QJsonObject toFinanceReversal(const QDateTime &maintenant) const;
    // What the push posts next for it: the correction the user made after a
    // refusal, else the transaction, or once it is pushed, the reversal.
    QJsonObject prochainEnvoi(const QDateTime &maintenant) const;
};

// What a report adds up of a sale, read without its moments: the store
// already places each sale in time, and turning a moment into local time
// takes a lock of the C library that every decoding thread would queue on.
struct APP_EXPORT VenteChiffres {
    // A line as a report counts it: its category, its ticket code and its
    // stock link are checked as a sale's line reads them, not kept.
    struct Ligne {
        QString nomProduit;
        double prixUnitaire = 0;
        int quantite = 0;
    };
    QString serveurNom;
    QList<Ligne> lignes;
    double total = 0;
    QList<PaiementLigne> paiementsMixtes;
    ModePaiement modePaiement = ModePaiement::especes;
    bool annule = false;

    static VenteChiffres of(const Vente &vente);
    // Reads these keys as Vente::fromJson does (same checks, same messages).
    static VenteChiffres fromJson(const QJsonObject &object);
};

struct APP_EXPORT CmdLigne {
    QString nomProduit;
    double prixUnitaire = 0;
    int quantite = 0;
    StatutCmdLigne statut = StatutCmdLigne::enAttente;

    CmdLigne copyWith(StatutCmdLigne nouveau) const { return {nomProduit, prixUnitaire, quantite, nouveau}; }
    static CmdLigne fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT TableResto {
    int numero = 0;
    StatutTable statut = StatutTable::libre;
    QString serveurId;
    QList<CmdLigne> commande;

    TableResto copyWith(std::optional<StatutTable> nouveauStatut,
                        std::optional<QList<CmdLigne>> nouvelleCommande) const;
    double totalCommande() const;
    static TableResto fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

struct APP_EXPORT PosClient {
    QString nom;
    QString tel;

    static PosClient fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The register every device starts with.
APP_EXPORT Caisse defaultCaisse(const QDateTime &createdAt);
