#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include "app_export.h"

class ProviderWatch;

// "Pilotage" of one space: the figures of the last 7, 30 or 90 days as the
// back end computes them. The period lives with the screen (30 days at the
// start); the answer of a period no longer shown is dropped.
class APP_EXPORT MenuAnalyticsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(int jours READ jours WRITE setJours NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // Once loaded (see vueDe).
    Q_PROPERTY(QVariantMap vue READ vue NOTIFY changed)
  public:
    explicit MenuAnalyticsModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    int jours() const { return m_jours; }
    void setJours(int jours);
    bool loading() const;
    QString erreur() const;
    QVariantMap vue() const { return m_vue; }

    Q_INVOKABLE void actualiser();

    // The provider's key: "<space id>|<days>".
    static QString cle(const QString &espaceId, int jours);
    // The answer as the screen draws it: {vide, ca, nb, panier (texts),
    // modes: [{label, detail, part 0..1}], heures: 24 × {heure, nb, part
    // 0..1 of the scale, pic}, bestSellers: [{rang, nom, qte, ca}]}.
    static QVariantMap vueDe(const QVariantMap &reponse);
    // "Sur place" for "SUR_PLACE"..., any other value as sent.
    static QString modeLabel(const QString &mode);

  signals:
    void changed();

  private:
    void regarder();
    void rebuild();

    QString m_espaceId;
    int m_jours = 30;
    QPointer<ProviderWatch> m_watch;
    QVariantMap m_vue;
};
