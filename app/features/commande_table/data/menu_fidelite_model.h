#pragma once

#include <QObject>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "menu_reglages_model.h"

// "Carte de fidélité" of one space: the loyalty card and the referral
// scheme, read once when the screen opens and sent back whole with
// "Enregistrer" (once while the request runs). The threshold is read as a
// person types it; one that does not read says why and nothing is sent.
class APP_EXPORT MenuFideliteModel : public MenuReglagesModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active MEMBER m_active NOTIFY changed)
    Q_PROPERTY(QString seuil READ seuil WRITE setSeuil NOTIFY changed)
    Q_PROPERTY(QString seuilErreur READ seuilErreur NOTIFY changed)
    Q_PROPERTY(int recompensePct MEMBER m_recompensePct NOTIFY changed)
    Q_PROPERTY(bool parrainageActive MEMBER m_parrainageActive NOTIFY changed)
    Q_PROPERTY(int parrainageBonusPct MEMBER m_parrainageBonusPct NOTIFY changed)
    // "La 10ᵉ commande sera offerte. La carte s'affiche sur le lien de commande."
    Q_PROPERTY(QString resume READ resume NOTIFY changed)
  public:
    // 1 to 1000 orders per reward: what the back end accepts.
    static constexpr int kSeuilMax = 1000;

    explicit MenuFideliteModel(QObject *parent = nullptr) : MenuReglagesModel(parent) {}

    QString seuil() const { return m_seuil; }
    void setSeuil(const QString &texte);
    QString seuilErreur() const { return m_seuilErreur; }
    QString resume() const;

    Q_INVOKABLE void enregistrer();

    void appliquer(const QVariantMap &config) override;
    // The threshold the summary shows and the save sends: 10 when empty.
    static int seuilDe(const QString &texte);

  private:
    QCoro::Task<QVariantMap> lire(MenuApi *menu, QString espaceId) override;

    bool m_active = false;
    QString m_seuil = QStringLiteral("10");
    QString m_seuilErreur;
    int m_recompensePct = 100;
    bool m_parrainageActive = false;
    int m_parrainageBonusPct = 10;
};
