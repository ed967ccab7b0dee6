#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/offline/pending_write.h"
#include "pos_records.h"
#include "pos_sessions.h"

class ApiClient;

// Checkout: an open order becomes a completed sale, stored once on the
// device before anyone is told it is paid, in the same commit that empties
// the order and queues its stock changes; then the customer is remembered,
// the stock changes are sent when online, and the push to finance starts.

// An open order as the selling screen keeps it ("label", "lignes" of
// {"produit", "quantite"}, "remise", "reservationId", "reservationLabel",
// "clientNom", "clientTel").
struct APP_EXPORT CommandeAEncaisser {
    QString label;
    QList<LignePanier> lignes;
    std::optional<Remise> remise;
    QString reservationId;
    QString reservationLabel;
    QString clientNom;
    QString clientTel;
    // The id of its sale when a confirmation already gave it one.
    QString venteId;

    double totalBrut() const;
    double montantRemise() const;
    double total() const;

    // Throws FormatError for a missing product, price or quantity.
    static CommandeAEncaisser fromJson(const QJsonObject &object);
};

// "1 500 F": the short money form of one line.
APP_EXPORT QString montantCourt(double amount);

// Ticket codes: "TKT_", the time in milliseconds, "_", four digits from 0
// to 8, drawn from the system's cryptographically secure source (a guessed
// code would let someone in). One per sold ticket line; each unit gets the
// line's code followed by "_" and its index.
namespace PosTickets {
APP_EXPORT QString nouveauCode(qint64 epochMs);
struct Unite {
    QString nom;
    QString code;
};
APP_EXPORT QList<Unite> unites(const Vente &vente);
APP_EXPORT QString texteWhatsApp(const QList<Unite> &unites);
} // namespace PosTickets

// The mixed payment: amounts are whole FCFA, and they meet the total when
// their sum equals the total as the money format shows it (rounded half
// away from zero), so a total of 720.5 is met by 721.
namespace PaiementMixte {
APP_EXPORT qint64 montantAffiche(double total);
APP_EXPORT bool valide(double total, qint64 saisi);
// One part per mode (in the modes' order) whose amount is above 0.
APP_EXPORT QList<PaiementLigne> parts(const QList<qint64> &montantsParMode);
} // namespace PaiementMixte

// The text receipt sent by WhatsApp.
APP_EXPORT QString texteRecuWhatsApp(const Vente &vente);

// The completed sale of an order, under `id`, or a new one: the
// confirmation time in milliseconds, made strictly increasing so two sales
// confirmed in the same millisecond never share a row.
APP_EXPORT Vente construireVente(const CommandeAEncaisser &commande, const QString &caisseId,
                                 const QString &serveurNom, ModePaiement mode,
                                 const QList<PaiementLigne> &mixte, const QString &id = {});
APP_EXPORT qint64 prochainIdVente();
// Run before a sale's id is taken: reads, once per account and run, the
// highest id the account's earlier runs gave, so no stored sale's id is
// given again.
APP_EXPORT QCoro::Task<void> lireIdsVente();
// Forgets what this run gave, as a new run would (for tests).
APP_EXPORT void oublierIdsVente();

namespace PosEncaissement {
// An order key is held from the confirmation until its sale is stored and
// handed back (or its storing failed): a second confirmation of the same
// order meanwhile is refused, so its lines are never sold twice.
APP_EXPORT bool verrouiller(const QString &cle);
APP_EXPORT void liberer(const QString &cle);
APP_EXPORT bool estVerrouillee(const QString &cle);

// An order to sell: the sale is made of it and stored, in one commit, with
// its register's record without the sold lines (when `registre` holds the
// order `uid`), the stock changes of its counted products queued, and the
// mark of the highest sale id given.
struct APP_EXPORT Demande {
    CommandeAEncaisser commande;
    QString caisseId;
    QString serveurNom;
    ModePaiement mode = ModePaiement::especes;
    QList<PaiementLigne> mixte;
    quint64 uid = 0;
    QPointer<PosSessions> registre;
    QString account;
};
struct APP_EXPORT Resultat {
    Vente vente;
    // The order's sale was stored already (an order that came back with
    // its lines): nothing was stored, charged or queued again, and the
    // order was emptied.
    bool dejaVendue = false;
    QList<PendingWrite> stocks; // queued with the sale
};
// A sale is made only on one of the account's registers: one deleted, or
// another account's, is refused before anything is stored, since nothing
// would count it or send it to finance.
struct APP_EXPORT CaisseIntrouvable : std::runtime_error {
    CaisseIntrouvable() : std::runtime_error("caisse introuvable") {}
};
APP_EXPORT extern const QString kCaisseIntrouvable;
// Throws when the device cannot store it, or CaisseIntrouvable: then
// nothing is written.
APP_EXPORT QCoro::Task<Resultat> enregistrer(Demande demande);

// The stock changes of a sale: one queued write per counted product, sent
// as the back end's relative decrease; a back end without that route gets
// the catalogue's own stock update instead (see envoyerBaisseStock). The
// idempotency key comes from the sale and the product, so a decrease sent
// again after a lost answer counts once.
APP_EXPORT QList<PendingWrite> baissesDeStock(const Vente &vente, const QList<LignePanier> &lignes);

// A cancelled sale gives back the stock its lines took off: one queued
// write per such line (kind "stock-retour"), the back end's relative
// increase, keyed by the sale and the product so it counts once.
APP_EXPORT QList<PendingWrite> retoursDeStock(const Vente &vente);
APP_EXPORT QString cheminRetourStock(const QString &produitId);
// Cancels the stored sale `venteId` (found in the day `jour` first, else
// in the whole register) and queues its stock's return in the same commit;
// the writes go at once when online, else with the queue. A sale already
// cancelled changes nothing and gives nothing back again: false then, or
// when the sale is not stored. Throws when the device cannot store it.
APP_EXPORT QCoro::Task<bool> annuler(QString caisseId, QString venteId, QDate jour, MotifAnnulation motif,
                                     QDateTime quand);
APP_EXPORT QString cheminBaisseStock(const QString &produitId);
// Sends one: the relative decrease; on a 404 (a back end that only has the
// catalogue's routes) the product's stock is read again from the register's
// list and written lowered by the quantity, as the catalogue's own update.
// Every request goes with `account`'s token only (RequestOptions::account).
APP_EXPORT QCoro::Task<void> envoyerBaisseStock(ApiClient *api, PendingWrite write, QString account);
// Sends one return of a cancelled sale: the relative increase, or on a 404
// the catalogue's own update, the stock read again and raised.
APP_EXPORT QCoro::Task<void> envoyerRetourStock(ApiClient *api, PendingWrite write, QString account);
// Both: the relative change at `write.path`, else the catalogue's update
// with the stock `stockApres` makes of the one read again and the quantity.
APP_EXPORT QCoro::Task<void> envoyerChangementStock(ApiClient *api, PendingWrite write, QString account,
                                                    QJsonObject (*stockApres)(double, int));

// The steps after the sale is stored: the customer remembered, the stock
// changes sent at once when online (they wait in the queue otherwise), then
// the push of sales started (online) or their count refreshed (offline).
// Nothing here throws.
APP_EXPORT QCoro::Task<void> apresVente(Vente vente, QList<PendingWrite> stocks, QString account);

// The number the receipt goes to: the sale's customer phone, else the one
// of its linked reservation (none when it cannot be read).
APP_EXPORT QCoro::Task<QString> telephoneDuRecu(Vente vente);
} // namespace PosEncaissement

// The checkout sheet's state: the order, one payment mode or a mixed
// payment, and the confirmation. Its result goes to whoever holds it, by
// `encaisse`, once the sale is stored on the device.
class APP_EXPORT PosCheckout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pret READ pret NOTIFY changed)
    Q_PROPERTY(double totalBrut READ totalBrut NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(bool aRemise READ aRemise NOTIFY changed)
    Q_PROPERTY(QString remiseTexte READ remiseTexte NOTIFY changed)
    Q_PROPERTY(QString serveurNom READ serveurNom NOTIFY changed)
    Q_PROPERTY(QVariantList lignes READ lignes NOTIFY changed)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QVariantList mixte READ mixte NOTIFY changed)
    Q_PROPERTY(bool traitement READ traitement NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
  public:
    explicit PosCheckout(QObject *parent = nullptr) : QObject(parent) {}

    // The register (its stored form), the waiter ({id, nom}, or empty), the
    // order in its saved form, and the key that identifies the order while
    // the app runs. Starts again with cash and no mixed payment. False (and
    // `erreur` set) when the order cannot be read or has no line.
    Q_INVOKABLE bool ouvrir(const QVariantMap &caisse, const QVariantMap &serveur, const QVariantMap &commande,
                            const QString &cle);
    // The registry whose order `cle` is (the app's own by default).
    void setSessions(PosSessions *registre) { m_registre = registre; }
    Q_INVOKABLE void setMixte(const QVariantList &parts);
    Q_INVOKABLE void effacerMixte();
    Q_INVOKABLE void confirmer();
    // Finds the number for the receipt of a stored sale: `telephoneTrouve`.
    Q_INVOKABLE void chercherTelephone(const QVariantMap &vente);

    bool pret() const { return m_pret; }
    double totalBrut() const { return m_commande.totalBrut(); }
    double total() const { return m_commande.total(); }
    bool aRemise() const { return m_commande.remise.has_value(); }
    QString remiseTexte() const;
    QString serveurNom() const { return m_serveurNom; }
    QVariantList lignes() const;
    QStringList modes() const { return modePaiementLabels(); }
    int mode() const { return int(m_mode); }
    void setMode(int mode);
    QVariantList mixte() const;
    bool traitement() const { return m_traitement; }
    QString erreur() const { return m_erreur; }

    // The stored sale handed over: the steps after it started. For tests:
    // the stores the confirmation is waiting on.
    QCoro::Task<void> confirmation();

  signals:
    void changed();
    // The sale is stored, and the order `cle` emptied with it.
    void encaisse(const QVariantMap &vente, const QString &cle);
    // The steps after the sale (customer, stocks, push) are done: the
    // products may be read again.
    void apresVenteTermine(const QString &caisseId);
    void echec(const QString &message);
    void telephoneTrouve(const QVariantMap &vente, const QString &telephone);

  private:
    QCoro::Task<void> trouverTelephone(QVariantMap vente);

    CommandeAEncaisser m_commande;
    QString m_caisseId;
    QString m_serveurNom;
    QString m_cle;
    QPointer<PosSessions> m_registre;
    ModePaiement m_mode = ModePaiement::especes;
    QList<PaiementLigne> m_mixte;
    bool m_pret = false;
    bool m_traitement = false;
    QString m_erreur;
};

// The mixed payment sheet: one whole amount per mode.
class APP_EXPORT PaiementMixteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    Q_PROPERTY(double saisi READ saisi NOTIFY changed)
    Q_PROPERTY(double reste READ reste NOTIFY changed)
    Q_PROPERTY(bool valide READ valide NOTIFY changed)
    // Per mode, why its typed amount does not read ("" when it does).
    Q_PROPERTY(QStringList erreurs READ erreurs NOTIFY changed)
  public:
    explicit PaiementMixteModel(QObject *parent = nullptr);
    double total() const { return m_total; }
    void setTotal(double total);
    QStringList modes() const { return modePaiementLabels(); }
    double saisi() const;
    // What is left, against the total as shown (negative: a surplus).
    double reste() const { return double(PaiementMixte::montantAffiche(m_total)) - saisi(); }
    // Every typed part reads, and they meet the total.
    bool valide() const;
    QStringList erreurs() const { return m_erreurs; }

    // The text typed for one mode, read as every typed amount ("12 500");
    // a text that does not read counts 0 and keeps the sheet from paying.
    Q_INVOKABLE void saisir(int mode, const QString &text);
    Q_INVOKABLE void vider();
    // The parts ({mode, montant}) while valid, else an empty list.
    Q_INVOKABLE QVariantList parts() const;

  signals:
    void changed();

  private:
    double m_total = 0;
    QList<qint64> m_montants;
    QStringList m_erreurs;
};

// The WhatsApp receipt: the text receipt by a click-to-chat link, the PDF
// next to it through the share sheet, and the sale marked as having had
// its receipt sent once the link was really handed to an application.
class APP_EXPORT RecuWhatsApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool envoi READ envoi NOTIFY changed)
  public:
    explicit RecuWhatsApp(QObject *parent = nullptr) : QObject(parent) {}
    bool envoi() const { return m_envoi; }
    Q_INVOKABLE void envoyer(const QVariantMap &vente, const QString &telephone);
    QCoro::Task<void> envoyerVente(Vente vente, QString telephone);

  signals:
    void changed();
    // The PDF is written: the share sheet opens with it.
    void partager(const QString &path);
    void echec(const QString &message);

  private:
    bool m_envoi = false;
};

// The ticket units of a sale, for the tickets sheet.
class APP_EXPORT PosTicketsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap vente READ vente WRITE setVente NOTIFY changed)
    Q_PROPERTY(QVariantList unites READ unites NOTIFY changed)
  public:
    explicit PosTicketsModel(QObject *parent = nullptr) : QObject(parent) {}
    QVariantMap vente() const { return m_vente; }
    void setVente(const QVariantMap &vente);
    QVariantList unites() const;
    Q_INVOKABLE void partagerWhatsApp();

  signals:
    void changed();

  private:
    QVariantMap m_vente;
    QList<PosTickets::Unite> m_unites;
};
