#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"

// "Modes & livraison" of one space: its pick-up settings read once when the
// screen opens, every edit kept here, and the whole record sent back with
// "Enregistrer" (sent once while the request runs). Fees are read as a
// person types them ("1 500"); a fee that does not read says why under its
// field and nothing is sent.
class APP_EXPORT MenuRetraitModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(bool enregistrement READ enregistrement NOTIFY changed)
    Q_PROPERTY(bool surPlace MEMBER m_surPlace NOTIFY changed)
    Q_PROPERTY(bool emporter MEMBER m_emporter NOTIFY changed)
    Q_PROPERTY(bool livraison MEMBER m_livraison NOTIFY changed)
    // The default fee's field, as typed.
    Q_PROPERTY(QString frais READ frais WRITE setFrais NOTIFY changed)
    Q_PROPERTY(QString fraisErreur READ fraisErreur NOTIFY changed)
    // [{nom, frais: "1500 FCFA"}] and [{nom (label shown), tel}], in order.
    Q_PROPERTY(QVariantList zones READ zones NOTIFY changed)
    Q_PROPERTY(QVariantList whatsapps READ whatsapps NOTIFY changed)
    // The caption over the default fee: it depends on whether zones exist.
    Q_PROPERTY(QString legendeFrais READ legendeFrais NOTIFY changed)
  public:
    explicit MenuRetraitModel(QObject *parent = nullptr) : QObject(parent) {}

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    bool enregistrement() const { return m_enregistrement; }
    QString frais() const { return m_frais; }
    void setFrais(const QString &texte);
    QString fraisErreur() const { return m_fraisErreur; }
    QVariantList zones() const;
    QVariantList whatsapps() const;
    QString legendeFrais() const;

    // A zone from the dialog: nothing with a blank name; the fee's problem
    // (the dialog stays open) or "" once added or skipped.
    Q_INVOKABLE QString ajouterZone(const QString &nom, const QString &frais);
    Q_INVOKABLE void retirerZone(int index);
    // Nothing with a blank number; the label may be empty.
    Q_INVOKABLE void ajouterDestinataire(const QString &nom, const QString &tel);
    Q_INVOKABLE void retirerDestinataire(int index);
    Q_INVOKABLE void enregistrer();

    // The record read from the back end, by the readers' defaults.
    void appliquer(const QVariantMap &config);

  signals:
    void changed();
    void enregistre();
    void echec(const QString &texte);

  private:
    struct Zone {
        QString nom;
        qint64 frais = 0;
    };
    struct Destinataire {
        QString nom;
        QString tel;
    };
    QCoro::Task<void> charger();
    QCoro::Task<void> envoyer(int frais);

    QString m_espaceId;
    bool m_loading = true;
    QString m_erreur;
    bool m_enregistrement = false;
    bool m_surPlace = true;
    bool m_emporter = true;
    bool m_livraison = false;
    QString m_frais;
    QString m_fraisErreur;
    QList<Zone> m_zones;
    QList<Destinataire> m_whatsapps;
};
