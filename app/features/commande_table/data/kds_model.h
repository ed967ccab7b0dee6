#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "cartes_model.h"

class KitchenBeep;

// One order the kitchen still has to prepare, read from the back end's
// record (off the UI thread).
struct APP_EXPORT KdsCommande {
    QString id;
    QString statut;
    QString createdAt;
    QDateTime cree; // createdAt read once, for the age
    QString modeFamille;
    QString reference;
    CartesModel::Ligne carte; // its card's row, but for what the time and the screen's state say
    QVariantMap record;       // the whole record, for the kitchen ticket
};

// One answer read: the orders kept (pending or being prepared), oldest
// first, and the status of every order of the answer by id.
struct APP_EXPORT KdsLecture {
    QList<KdsCommande> gardees;
    QHash<QString, QString> statuts;
};

// The kitchen display of one space: the orders still to prepare (pending or
// being prepared), read every 12 s, with a signal when a pending order the
// screen has never seen arrives, the mode filter, and the cooks' actions.
//
// The answer is read into the cards' rows on a pool thread; the UI thread
// only applies what changed to `commandes` (an order that did not change
// keeps its card). A failed read keeps the cards shown and says why.
//
// One read at a time: a poll that comes while a read runs is skipped, and a
// read asked by an action waits for the running one, then goes. So answers
// are applied in the order they were asked for, and a slow old answer never
// replaces a newer one (each read also carries its number, and only a higher
// number is applied). The first read that succeeds never signals; the ids
// seen only grow, so an order signals once, whatever comes and goes.
//
// A change made leaves its card where it is, saying what was done
// ("Servie", "En préparation") and offering nothing, until a couple of
// seconds after the read that shows it: a second tap lands on that card and
// does nothing, never on the order that would have slid under it, nor on the
// "Prête" that follows "Commencer". A change whose answer was lost may have
// been made: its card says so and offers nothing until a read asked after
// the failure shows what became of the order. After any failed change the
// cards stay where they are for a while too (an order that leaves keeps its
// place, saying what it became).
class APP_EXPORT KdsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(QString espaceNom READ espaceNom WRITE setEspaceNom NOTIFY changed)
    Q_PROPERTY(QString filtre READ filtre WRITE setFiltre NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // The cards on show, oldest first.
    Q_PROPERTY(CartesModel *commandes READ commandes CONSTANT)
    // The orders on show still to prepare (the cards of orders that just
    // left, held in place, are not counted).
    Q_PROPERTY(int aPreparer READ aPreparer NOTIFY changed)
    // The number of kept orders by filter: "ALL", "SUR_PLACE", "A_EMPORTER", "LIVRAISON".
    Q_PROPERTY(QVariantMap comptes READ comptes NOTIFY changed)
  public:
    static constexpr int kPollMs = 12000;
    // How long the cards stay in place after a failed change.
    static constexpr int kRetenueMs = 4000;
    // How long a card acted on stays marked once the read shows its change.
    static constexpr int kTenueMs = 2000;

    explicit KdsModel(QObject *parent = nullptr);
    ~KdsModel() override;

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    QString espaceNom() const { return m_espaceNom; }
    void setEspaceNom(const QString &nom);
    QString filtre() const { return m_filtre; }
    void setFiltre(const QString &filtre);
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    CartesModel *commandes() { return &m_cartes; }
    int aPreparer() const { return m_aPreparer; }
    QVariantMap comptes() const { return m_comptes; }

    // The first read and the 12 s poll; the poll stops with the model.
    Q_INVOKABLE void demarrer();
    // One read now (the poll, pulling the grid down); skipped while one runs.
    Q_INVOKABLE void actualiser();
    // "Commencer" / "Prête": sent once while the order's change runs, then read again.
    Q_INVOKABLE void changerStatut(const QString &commandeId, const QString &statut);
    // The order's kitchen ticket through the print dialog.
    Q_INVOKABLE void imprimer(const QString &commandeId);
    Q_INVOKABLE static int colonnes(double largeur);

    // One answer's records read into the display's orders (any thread).
    // Throws FormatError for a record of another type.
    static KdsLecture decoder(const QVariantList &commandes);
    // Applies one read as read number `numero`; false when a newer read was
    // applied already. Public for the benchmark.
    bool appliquer(KdsLecture lecture, quint64 numero);
    // The same from the records themselves (decoded here).
    bool appliquer(const QVariantList &commandes, quint64 numero);
    // How the display learns the time (tests fix it).
    void setHorloge(std::function<QDateTime()> horloge) { m_horloge = std::move(horloge); }
    // How the ticket reaches the printer (tests play it); false: cancelled.
    using Imprimante = std::function<QCoro::Task<bool>(QByteArray pdf, QString nom)>;
    static void setImprimante(Imprimante imprimante);

  signals:
    void changed();
    // A pending order this screen has never seen came in (never on the first read).
    void nouvelleCommande();
    // An action failed, or its outcome is unknown: the text for the snack bar.
    void echec(const QString &texte);
    // What a read found of an order whose change had an unknown outcome.
    void verifie(const QString &texte);

  private:
    QCoro::Task<void> charger(bool demande);
    QCoro::Task<void> envoyerStatut(QString commandeId, QString statut);
    QCoro::Task<void> imprimerTicket(QVariantMap commande);
    // The rows on show from the kept orders; `retenir`: orders that leave
    // keep their place while the cards are held.
    void recalculer(bool retenir = true);

    QString m_espaceId;
    QString m_espaceNom;
    QString m_filtre = QStringLiteral("ALL");
    bool m_loading = true;
    bool m_premier = true;
    QString m_erreur;
    QList<KdsCommande> m_gardees;
    QHash<QString, QString> m_statuts;
    CartesModel m_cartes;
    int m_aPreparer = 0;
    QVariantMap m_comptes;
    QSet<QString> m_vus;
    // A change waiting for a read: the number of the last read asked when
    // it ended (a read with a higher number shows it), and the status sent.
    struct Suivi {
        quint64 lecture = 0;
        QString statut;
    };
    // Reads with a number above `lecture` end the entries they show.
    static QList<std::pair<QString, QString>> suivisLus(QHash<QString, Suivi> &suivis, quint64 numero);
    QSet<QString> m_occupees;          // orders whose change is on its way
    QHash<QString, Suivi> m_faites;    // made, until a read shows them
    QHash<QString, Suivi> m_aVerifier; // no answer, until a read tells
    bool m_lectureEnCours = false;
    bool m_relire = false;
    quint64 m_demandes = 0;
    quint64 m_applique = 0;
    QTimer m_poll;
    KitchenBeep *m_bip = nullptr;
    std::function<QDateTime()> m_horloge;
};
