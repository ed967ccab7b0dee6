#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "menu_reglages_model.h"

// "Modes & livraison" of one space: its pick-up settings read once when the
// screen opens, every edit kept here, and the whole record sent back with
// "Enregistrer" (sent once while the request runs). Fees are read as a
// person types them ("1 500"); a fee that does not read says why under its
// field and nothing is sent.
class APP_EXPORT MenuRetraitModel : public MenuReglagesModel {
    Q_OBJECT
    QML_ELEMENT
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
    explicit MenuRetraitModel(QObject *parent = nullptr) : MenuReglagesModel(parent) {}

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

    void appliquer(const QVariantMap &config) override;

  private:
    struct Zone {
        QString nom;
        qint64 frais = 0;
    };
    struct Destinataire {
        QString nom;
        QString tel;
    };
    QCoro::Task<QVariantMap> lire(MenuApi *menu, QString espaceId) override;

    bool m_surPlace = true;
    bool m_emporter = true;
    bool m_livraison = false;
    QString m_frais;
    QString m_fraisErreur;
    QList<Zone> m_zones;
    QList<Destinataire> m_whatsapps;
};
