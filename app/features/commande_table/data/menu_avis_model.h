#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include "app_export.h"

class ProviderWatch;

// "Avis clients" of one space: what customers rated its orders, read once
// and kept (menuAvisProvider) until the list is pulled down.
class APP_EXPORT MenuAvisModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // Once loaded: {moyenne, etoiles, resume, aucun, avis: [{etoiles, date, texte, nom}]}.
    Q_PROPERTY(QVariantMap vue READ vue NOTIFY changed)
  public:
    explicit MenuAvisModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const;
    QString erreur() const;
    QVariantMap vue() const { return m_vue; }

    Q_INVOKABLE void actualiser();

    // The answer {moyenne, nombre, avis} as the screen shows it.
    static QVariantMap vueDe(const QVariantMap &reponse);
    // How many of five stars a rating fills: rounded, halves up, 0 to 5.
    Q_INVOKABLE static int etoiles(double note);

  signals:
    void changed();

  private:
    void rebuild();

    QString m_espaceId;
    QPointer<ProviderWatch> m_watch;
    QVariantMap m_vue;
};
