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

class ProviderWatch;

// The orders desk of one space: its orders as the cards draw them (cancelled
// ones left out, the back end's order kept), the day summary, and the two
// actions of a card. An action sends once: while its request runs, the
// card's controls are busy and another press of them does nothing.
class APP_EXPORT MenuCommandesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(QVariantList commandes READ commandes NOTIFY changed)
  public:
    explicit MenuCommandesModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const;
    QString erreur() const;
    QVariantList commandes() const { return m_commandes; }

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

  signals:
    void changed();
    void echec(const QString &texte);

  private:
    void rebuild();
    QCoro::Task<void> envoyer(QString commandeId, QString statut);
    QCoro::Task<void> envoyerLocation(QString commandeId, QString etape);

    QString m_espaceId;
    QPointer<ProviderWatch> m_watch;
    QVariantList m_commandes;
    QString m_erreurCartes;
    QSet<QString> m_occupees;
    QSet<QString> m_locationsOccupees;
    QHash<QString, QString> m_etapesLocation; // answered, until the reload shows them
    bool m_rechargeAttendue = false;
    bool m_rechargeVue = false;
};
