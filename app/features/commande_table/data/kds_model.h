#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <QCoro/QCoroTask>

#include "app_export.h"

class KitchenBeep;

// The kitchen display of one space: the orders still to prepare (pending or
// being prepared), read every 12 s, with a signal when a pending order the
// screen has never seen arrives, the mode filter, and the cooks' actions.
//
// One read at a time: a poll that comes while a read runs is skipped, and a
// read asked by an action waits for the running one, then goes. So answers
// are applied in the order they were asked for, and a slow old answer never
// replaces a newer one (each read also carries its number, and only a higher
// number is applied). The first read that succeeds never signals; the ids
// seen only grow, so an order signals once, whatever comes and goes.
class APP_EXPORT KdsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(QString espaceNom READ espaceNom WRITE setEspaceNom NOTIFY changed)
    Q_PROPERTY(QString filtre READ filtre WRITE setFiltre NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // The orders on show, oldest first, as the cards draw them.
    Q_PROPERTY(QVariantList commandes READ commandes NOTIFY changed)
    // The number of kept orders by filter: "ALL", "SUR_PLACE", "A_EMPORTER", "LIVRAISON".
    Q_PROPERTY(QVariantMap comptes READ comptes NOTIFY changed)
  public:
    static constexpr int kPollMs = 12000;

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
    QVariantList commandes() const { return m_visibles; }
    QVariantMap comptes() const;

    // The first read and the 12 s poll; the poll stops with the model.
    Q_INVOKABLE void demarrer();
    // One read now (the poll, pulling the grid down); skipped while one runs.
    Q_INVOKABLE void actualiser();
    // "Commencer" / "Prête": sent once while the order's change runs, then read again.
    Q_INVOKABLE void changerStatut(const QString &commandeId, const QString &statut);
    // The order's kitchen ticket through the print dialog.
    Q_INVOKABLE void imprimer(const QString &commandeId);
    Q_INVOKABLE static int colonnes(double largeur);

    // Applies one read's answer (the orders of the space) as read number
    // `numero`; false when a newer read was applied already. Throws
    // FormatError for a record of another type. Public for the benchmark.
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
    // An action failed: the text for the snack bar.
    void echec(const QString &texte);

  private:
    QCoro::Task<void> lire(bool demande);
    QCoro::Task<void> envoyerStatut(QString commandeId, QString statut);
    QCoro::Task<void> imprimerTicket(QVariantMap commande);
    void recalculer();
    QVariantMap ligneAffichee(const QVariantMap &commande, const QDateTime &now) const;

    QString m_espaceId;
    QString m_espaceNom;
    QString m_filtre = QStringLiteral("ALL");
    bool m_loading = true;
    bool m_premier = true;
    QString m_erreur;
    QVariantList m_gardees;
    QVariantList m_visibles;
    QSet<QString> m_vus;
    QSet<QString> m_occupees; // orders whose change is on its way
    bool m_lectureEnCours = false;
    bool m_relire = false;
    quint64 m_demandes = 0;
    quint64 m_applique = 0;
    QTimer m_poll;
    KitchenBeep *m_bip = nullptr;
    std::function<QDateTime()> m_horloge;
};
