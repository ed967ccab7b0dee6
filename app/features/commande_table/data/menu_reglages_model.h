#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"

class MenuApi;

// What every settings screen of a space has: its record read from the back
// end once when the screen opens (a failure shown instead of the form) and
// sent back whole with "Enregistrer", once while the request runs;
// `enregistre` or `echec` says how it ended.
class APP_EXPORT MenuReglagesModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    Q_PROPERTY(bool enregistrement READ enregistrement NOTIFY changed)
  public:
    using QObject::QObject;

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    bool enregistrement() const { return m_enregistrement; }

    // The record read from the back end, by the readers' defaults.
    virtual void appliquer(const QVariantMap &config) = 0;

  signals:
    void changed();
    void enregistre();
    void echec(const QString &texte);

  protected:
    // The space's record, from the back end.
    virtual QCoro::Task<QVariantMap> lire(MenuApi *menu, QString espaceId) = 0;
    // Whether a save may start: read, not failed, none running.
    bool peutEnregistrer() const;
    // The save, already started by the caller with the values of the moment:
    // busy until it ends, then says how.
    QCoro::Task<void> suivreEnvoi(QCoro::Task<QVariantMap> envoi);

  private:
    QCoro::Task<void> charger();

    QString m_espaceId;
    bool m_loading = true;
    QString m_erreur;
    bool m_enregistrement = false;
};
