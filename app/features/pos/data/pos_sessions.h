#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QRectF>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <optional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/storage/device_record_list.h"
#include "pos_records.h"

// One open order of a register: its lines (one per product, in the order
// they were first added), an optional discount, customer and reservation.
class APP_EXPORT PosTicket {
  public:
    explicit PosTicket(QString label = QStringLiteral("Commande 1"));

    QString label;
    QList<LignePanier> lignes;
    std::optional<Remise> remise;
    std::optional<QString> reservationId;
    std::optional<QString> reservationLabel;
    std::optional<QString> clientNom;
    std::optional<QString> clientTel;
    // The id of the sale being made of this order, from its confirmation
    // until the sale is stored and the order emptied in the same commit.
    // Saved with the order: an order that comes back with it (a save that
    // landed meanwhile, a commit that failed) is checked against the
    // stored sales before it is charged again.
    std::optional<QString> venteId;

    // Unique for the run, never saved: what a checkout holds on to, so the
    // order it is selling cannot be mistaken for another one meanwhile.
    quint64 uid() const { return m_uid; }

    int indexOf(const QString &produitId) const;
    const LignePanier *ligne(const QString &produitId) const;
    int quantiteDe(const QString &produitId) const;
    // One more unit; the line keeps the product as it was when first added.
    void ajouter(const Produit &produit);
    // Quantity + delta; the line goes at 0 or below. False when there is no such line.
    bool changerQuantite(const QString &produitId, int delta);
    // The lines and the discount go; label, customer and reservation stay.
    void viderPanier();
    // After its sale: the sold quantities leave their lines (a line added
    // meanwhile stays), the discount and the sale's id go.
    void retirerVendu(const QList<LignePanier> &vendues);

    bool aDesLignes() const { return !lignes.isEmpty(); }
    int nbArticles() const;
    double totalBrut() const;
    double montantRemise() const;
    double totalNet() const { return totalBrut() - montantRemise(); }

    QJsonObject toJson() const;
    // Throws FormatError when a line, product or discount cannot be read.
    static PosTicket fromJson(const QJsonObject &object);

  private:
    quint64 m_uid;
};

// The selling session of one register.
class APP_EXPORT PosSession {
  public:
    PosSession(Caisse caisse, std::optional<Serveur> serveur, int idx = 0, QList<PosTicket> tickets = {});

    Caisse caisse;
    std::optional<Serveur> serveur;
    // True only for a waiter who entered the PIN during this run. A waiter
    // restored from storage carries no PIN: the screen asks for one again.
    bool serveurVerifie = false;
    QList<PosTicket> tickets;
    int idx = 0;

    PosTicket &selection() { return tickets[idx]; }
    const PosTicket &selection() const { return tickets.at(idx); }
    PosTicket *ticketParUid(quint64 uid);
    QList<const PosTicket *> enCours() const;
    bool aFinir() const;
    double total() const;
    // "2 commandes · 8 500 F"
    QString resume() const;

    QJsonObject toJson() const;
    // Throws FormatError when the register or an order cannot be read. A
    // waiter comes back by id and name only: a "pin" member is never read.
    static PosSession fromJson(const QJsonObject &object);
};

// One open order being sold, from the confirmation to the commit that
// stores its sale and its register's record without the sold lines.
struct APP_EXPORT VenteDeCommande {
    QString caisseId;
    quint64 uid = 0;
    QList<LignePanier> lignes; // what is sold
    QString account;           // where the sale is stored
    // Filled by PosSessions::preparerVente:
    bool trouvee = false;
    std::optional<QJsonObject> record; // the register's record after the sale; none: it goes
    quint64 sauvegardesAvant = 0;
    bool sauvegardeEnCours = false;
    quint64 fermeturesAvant = 0;
};

// "1 234 568 F": whole FCFA, a half away from zero, blank-grouped by three.
APP_EXPORT QString formatFcfa(double amount);

// Where the floating bubble stands in an area of `size` with the safe-area
// insets `top` and `bottom`, for a stored position of two fractions (none:
// the bottom-left corner). Each coordinate stays within its range; a range
// too small for the bubble gives its lower end.
//
// The ranges leave out the app's own controls: the pages' app bar at the
// top, the side bar on a wide window (the main screen's, with "Se
// déconnecter" at its foot), the bottom bar on a narrow one. On a narrow
// window the bubble also docks to the nearer side edge, where a page's
// content has its margin, rather than over a list's middle.
struct APP_EXPORT BulleGeometrie {
    static constexpr double kLargeur = 62;
    // As the main screen lays itself out.
    static constexpr double kFenetreLarge = 900;
    static constexpr double kBarreHaut = 56;
    static constexpr double kBarreCote = 224;
    static constexpr double kBarreBas = 64;
    QSizeF size;
    double top = 0;
    double bottom = 0;

    bool large() const { return size.width() >= kFenetreLarge; }
    double reserveGauche() const { return large() ? kBarreCote : 0; }
    double reserveBas() const { return large() ? 0 : kBarreBas; }
    double xMin() const { return reserveGauche() + 8; }
    double xMax() const { return size.width() - 70; }
    double yMin() const { return top + kBarreHaut + 8; }
    double yMax() const { return size.height() - bottom - reserveBas() - 134; }
    QPointF cible() const { return {size.width() / 2, size.height() - bottom - reserveBas() - 56}; }
    QPointF place(std::optional<QPointF> fractions) const;
    // On a narrow window the pages leave the docked bubble its side edge, so
    // it sits on none of their controls however they scroll: the width of
    // that free band on the left (`droite` false) or the right; 0 on a wide
    // window, where the bubble floats and the side bar's column is free.
    double gouttiere(std::optional<QPointF> fractions, bool droite) const;
    QPointF borner(QPointF pos) const;
    QPointF fractionsDe(QPointF pos) const;
    // Whether the bubble at `pos` has its centre within 60 px of the target.
    bool surCible(QPointF pos) const;
};

// The registry of open register sessions: one per register, each with its
// open orders. Sessions that hold a line are kept on the device, one record
// per register under "pos_sessions_en_cours" in the signed-in account's own
// space, written 400 ms after the last change, and at once when a selling
// screen closes, the app quits or the account changes. A bar's open tabs
// outlive a sign-out: they come back when the same account signs in again,
// and nobody else signing in on the device sees them.
class APP_EXPORT PosSessions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool connecte READ connecte WRITE setConnecte NOTIFY sessionsChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY sessionsChanged)
    Q_PROPERTY(QVariantList bulle READ bulleQml NOTIFY sessionsChanged)
    Q_PROPERTY(int bulleCommandes READ bulleCommandes NOTIFY sessionsChanged)
    Q_PROPERTY(QString bulleTotal READ bulleTotal NOTIFY sessionsChanged)
    // The stored position, or the bottom-left corner (0, 1).
    Q_PROPERTY(QPointF positionBulle READ positionBulle NOTIFY sessionsChanged)
  public:
    static constexpr int kDelaiSauvegardeMs = 400;
    static const QString kSessionsKey;
    static const QString kPositionKey;

    static PosSessions *instance();
    static PosSessions *create(QQmlEngine *, QJSEngine *);
    // A registry of its own, for tests that play a restart. No default
    // argument: QML must make its singleton through create(), not anew.
    explicit PosSessions(QObject *parent);

    bool connecte() const { return m_connecte; }
    void setConnecte(bool connecte);
    int openCount() const { return int(m_sessions.size()); }

    // The register's session, made with one empty order when missing. A
    // given waiter replaces the session's (verified: the caller took the PIN).
    PosSession *ouvrir(const Caisse &caisse, const std::optional<Serveur> &serveur);
    void fermer(const QString &caisseId);
    // Notify, and save 400 ms after the last change.
    Q_INVOKABLE void changed();
    PosSession *session(const QString &caisseId);
    QList<PosSession *> sessions();
    QList<const PosSession *> bulle() const;
    QSet<QString> ouvertes() const { return m_ouvertes; }
    std::optional<QPointF> position() const { return m_position; }

    // The bubble's choices, for the registers it shows.
    Q_INVOKABLE void masquer(const QStringList &caisseIds);
    Q_INVOKABLE void abandonner(const QStringList &caisseIds);
    Q_INVOKABLE void deplacer(double fx, double fy);

    // The bubble's geometry, for QML.
    Q_INVOKABLE QPointF placeBulle(double w, double h, double top, double bottom) const;
    // The same for given fractions (QML passes positionBulle, so it follows it).
    Q_INVOKABLE QPointF placer(QPointF fractions, double w, double h, double top, double bottom) const;
    // The free band the pages leave on one side for the docked bubble (see
    // BulleGeometrie::gouttiere); QML passes positionBulle so it follows it.
    Q_INVOKABLE double gouttiere(QPointF fractions, double w, double h, bool droite) const;
    QPointF positionBulle() const { return m_position.value_or(QPointF(0, 1)); }
    Q_INVOKABLE QPointF bornerBulle(double x, double y, double w, double h, double top, double bottom) const;
    Q_INVOKABLE bool bulleSurCible(double x, double y, double w, double h, double top, double bottom) const;
    // Stores the position a drag ended at (as fractions of the ranges).
    Q_INVOKABLE void poserBulle(double x, double y, double w, double h, double top, double bottom);

    QVariantList bulleQml() const;
    int bulleCommandes() const;
    QString bulleTotal() const;

    // Restores the signed-in account's stored sessions and the bubble's
    // position: at start, and again when a session begins; once per account
    // while it stays signed in. Nobody signed in: nothing to restore.
    QCoro::Task<void> load();
    // Closes every register in memory (a sign-out, an expired session): the
    // bubble goes off and nothing shows until an account loads its own. A
    // pending save is written first, to the account it was made under; what
    // that account stored stays for its next sign-in.
    QCoro::Task<void> fermerTout();
    // The open orders (those with a line) of the account's registers, the
    // ones only stored on the device included: what a sign-out leaves here.
    QCoro::Task<int> nombreCommandesOuvertes();
    // The account's sessions: those in memory, and those only stored on the
    // device for registers memory neither holds nor knows the stored record
    // of (memory is newer: a save under way or due writes it).
    QCoro::Task<QList<PosSession>> sessionsDuCompte();
    // Whether memory holds the register's session: its selling screen is
    // open, or it has orders.
    bool tient(const QString &caisseId) const { return indexOf(caisseId) >= 0 || m_ouvertes.contains(caisseId); }
    // The bubble's tap: whether the register is still one of the account's,
    // told through caisseVerifiee before its selling screen opens again.
    Q_INVOKABLE void verifierCaisse(const QString &caisseId);
    // Writes a pending save now (the app is quitting, a screen closed).
    Q_INVOKABLE void flush();
    bool savePending() const { return m_timer.isActive(); }

    // Checkout. Adds to the sale's batch the register's record as the sale
    // leaves it, the sold lines out; nothing when the registry holds no such
    // order under the sale's account.
    void preparerVente(VenteDeCommande &vente, DeviceRecordList::Batch &lot) const;
    // The batch is committed: the sold lines leave the order in memory too,
    // whether a selling screen still shows it or not.
    void venteEnregistree(const VenteDeCommande &vente);

  signals:
    void sessionsChanged();
    // An order of this register was sold and emptied.
    void commandeVendue(const QString &caisseId);
    // The orders this register had stored came back beside the ones its
    // screen holds (it was opened before the store had been read).
    void commandesRestaurees(const QString &caisseId);
    // The answer to verifierCaisse: false for a register deleted, or not
    // this account's, whose orders can no longer be sold.
    void caisseVerifiee(const QString &caisseId, bool listee);

  private:
    QCoro::Task<void> save();
    void restaurer(const QList<PosSession> &restored);
    QCoro::Task<QList<PosSession>> lireSessions(QString account);
    QCoro::Task<std::optional<QPointF>> lirePosition();
    int indexOf(const QString &caisseId) const;
    void suivreCompte();
    void oublierEnMemoire();

    // The account whose sessions the registry holds: saves go there, even
    // when they run after the session changed.
    QString m_account;
    // The account whose stored sessions were read (none: read them at the
    // next load), and a count of closings, so a load that ends after one
    // restores nothing.
    std::optional<QString> m_loadedFor;
    quint64 m_closings = 0;
    bool m_connecte = false;
    QList<PosSession> m_sessions;
    QSet<QString> m_ouvertes;
    QSet<QString> m_masquees;
    std::optional<QPointF> m_position;
    QTimer m_timer;
    // What the device holds now, per register id in stored order: a save
    // writes only the records that differ.
    QList<QPair<QString, QString>> m_stored;
    // A write failed: the next save replaces the whole list.
    bool m_storedUnknown = false;
    // Saves started and running, so a sale's commit knows whether one may
    // have written the register's record after it.
    quint64 m_savesStarted = 0;
    int m_savesRunning = 0;
};
