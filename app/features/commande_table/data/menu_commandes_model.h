#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "cartes_model.h"

class ProviderWatch;

// The orders desk of one space: its orders as the cards draw them (cancelled
// ones left out, the back end's order kept), the day summary, and the two
// actions of a card. An action sends once: while its request runs, the
// card's controls are busy and another press of them does nothing.
//
// Each read of the list changes only the cards of the orders that changed:
// a card keeps what it has open (the courier sheet, the preparation time)
// and the list its place while other orders move. A status change or a
// payment made leaves its card where it is, saying what was done and
// offering nothing, until a couple of seconds after the list read again
// shows it (a cancelled order leaves only then). An action whose answer was
// lost may have been made: its card stays busy until a read asked after the
// failure shows the order, and after any failed action the cards keep their
// places for a while.
class APP_EXPORT MenuCommandesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // Rows: commandeId, carte (as carte() gives it), occupe, locationOccupee,
    // verification, issue (what an order that just left became), partie.
    Q_PROPERTY(CartesModel *cartes READ cartes CONSTANT)
  public:
    explicit MenuCommandesModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const;
    QString erreur() const;
    CartesModel *cartes() { return &m_cartes; }

    // Reads the list again (pull, "Réessayer", after a delivery or rental step).
    Q_INVOKABLE void actualiser();
    Q_INVOKABLE void changerStatut(const QString &commandeId, const QString &statut);
    Q_INVOKABLE void payer(const QString &commandeId);
    // A rental's move to its next step (given by the card); the card shows
    // the new step as soon as the back end answers, then the list reloads.
    Q_INVOKABLE void avancerLocation(const QString &commandeId, const QString &etape);
    // The day summary's view: {nbCommandes, totalEncaisse, resteARegler as
    // texts, tables: [{numero, detail, total}]}.
    Q_INVOKABLE static QVariantMap recap(const QVariantMap &stats);
    // One order as its card draws it. Throws FormatError.
    static QVariantMap carte(const QVariantMap &commande);

    // How long the cards keep their places after a failed action.
    static constexpr int kRetenueMs = 4000;
    // How long a card acted on stays marked once the list shows its change.
    static constexpr int kTenueMs = 2000;

  signals:
    void changed();
    void echec(const QString &texte);
    // What a read found of an order whose action had an unknown outcome.
    void verifie(const QString &texte);

  private:
    void rebuild();
    void relu();
    // A failed action: told, and when its outcome is unknown, checked;
    // `statut`: the order's status once made ("" for a rental step).
    void echoue(const QString &commandeId, std::exception_ptr failure, const QString &statut);
    QCoro::Task<void> envoyer(QString commandeId, QString statut);
    QCoro::Task<void> envoyerLocation(QString commandeId, QString etape);

    QString m_espaceId;
    QPointer<ProviderWatch> m_watch;
    CartesModel m_cartes;
    QHash<QString, QString> m_statuts; // of every order of the last list, cancelled ones included
    // By order, the status its action gives it.
    QHash<QString, QString> m_aVerifier; // outcome unknown, until the next read ends
    QHash<QString, QString> m_faites;    // made, until a read asked after it ends
    QString m_erreurCartes;
    QSet<QString> m_occupees;
    QSet<QString> m_locationsOccupees;
    QHash<QString, QString> m_etapesLocation; // answered, until the reload shows them
    bool m_rechargeAttendue = false;
    bool m_rechargeVue = false;
};
