#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The presentation video of one space's ordering link: read once when the
// screen opens (no provider keeps it), sent whole with "Enregistrer". The
// link is not checked here: any text, trimmed, goes, and an empty one
// removes the video.
class APP_EXPORT MenuVitrineModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString espaceId READ espaceId WRITE setEspaceId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString erreur READ erreur NOTIFY changed)
    // The link as the back end gave it, once loaded.
    Q_PROPERTY(QString videoUrl READ videoUrl NOTIFY changed)
    Q_PROPERTY(bool enregistrement READ enregistrement NOTIFY changed)
  public:
    explicit MenuVitrineModel(QObject *parent = nullptr);

    QString espaceId() const { return m_espaceId; }
    void setEspaceId(const QString &id);
    bool loading() const { return m_loading; }
    QString erreur() const { return m_erreur; }
    QString videoUrl() const { return m_videoUrl; }
    bool enregistrement() const { return m_enregistrement; }

    Q_INVOKABLE void enregistrer(const QString &lien);

  signals:
    void changed();
    // The link has been read: the field takes it (and only then, so a save
    // that failed leaves what was typed).
    void charge();
    void enregistre();
    void echec(const QString &message);

  private:
    using Self = QPointer<MenuVitrineModel>;
    static QCoro::Task<void> runCharger(Self self, QString espaceId);
    static QCoro::Task<void> runEnregistrer(Self self, QString espaceId, QString lien);

    QString m_espaceId;
    bool m_loading = true;
    QString m_erreur;
    QString m_videoUrl;
    bool m_enregistrement = false;
};
