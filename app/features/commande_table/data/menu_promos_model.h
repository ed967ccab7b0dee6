#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderWatch;

// "Codes promo": the organisation's codes, each switched on or off or
// deleted from its card. A switch shows its new position while the request
// runs; when the back end refuses, it goes back and the card says why. A
// card busy with a request takes no other press.
class APP_EXPORT MenuPromosModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // [{id, code, badge, detail, actif, occupe}], in the back end's order.
    Q_PROPERTY(QVariantList promos READ promos NOTIFY changed)
  public:
    explicit MenuPromosModel(QObject *parent = nullptr);

    bool loading() const;
    QString erreur() const;
    QVariantList promos() const { return m_promos; }

    Q_INVOKABLE void actualiser();
    Q_INVOKABLE void basculer(const QString &promoId, bool actif);
    Q_INVOKABLE void supprimer(const QString &promoId);

    // One record as its card shows it.
    static QVariantMap tuile(const QVariantMap &promo);

  signals:
    void changed();
    void echec(const QString &texte);

  private:
    void rebuild();
    QCoro::Task<void> envoyerBascule(QString promoId, bool actif);
    QCoro::Task<void> envoyerSuppression(QString promoId);

    QPointer<ProviderWatch> m_watch;
    QVariantList m_promos;
    QSet<QString> m_occupes;
    // A position accepted by the back end, shown until the list read after
    // it arrives.
    QHash<QString, bool> m_positions;
    bool m_rechargeAttendue = false;
    bool m_rechargeVue = false;
};

// "Nouveau code promo": the figures read as a person types them (a field
// that does not read says why under it, and nothing is sent), sent once
// while the request runs. A creation sent again after a failure carries the
// same Idempotency-Key as long as the code is unchanged, so an answer lost
// on the way never makes the code twice.
class APP_EXPORT MenuPromoForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString valeurErreur READ valeurErreur NOTIFY changed)
    Q_PROPERTY(QString minErreur READ minErreur NOTIFY changed)
    Q_PROPERTY(QString maxErreur READ maxErreur NOTIFY changed)
  public:
    explicit MenuPromoForm(QObject *parent = nullptr) : QObject(parent) {}
    bool running() const { return m_running; }
    QString valeurErreur() const { return m_valeurErreur; }
    QString minErreur() const { return m_minErreur; }
    QString maxErreur() const { return m_maxErreur; }

    // A sheet opened again starts without the last one's messages.
    Q_INVOKABLE void effacer();
    // Nothing happens with an empty code or value.
    Q_INVOKABLE void creer(const QString &code, const QString &type, const QString &valeur,
                           const QString &minimum, const QString &usagesMax);

  signals:
    void changed();
    void cree();
    void echec(const QString &texte);

  private:
    QCoro::Task<void> envoyer(QJsonObject corps);

    bool m_running = false;
    QString m_valeurErreur;
    QString m_minErreur;
    QString m_maxErreur;
};
