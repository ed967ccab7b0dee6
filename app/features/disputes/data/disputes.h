#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "core/ui/saisie_unique.h"

class ProviderContainer;

// The counts of the host's disputes ({open, awaitingReply}), read by the
// profile hub; a push message of type "dispute" reads them again.
APP_EXPORT extern const ProviderDef hostDisputeCountProvider;

// What the disputes screens show of the back end's records, written out.
class APP_EXPORT DisputesUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    // The theme tone of a status code: "warning", "success", "muted", "info".
    Q_INVOKABLE static QString statusTone(const QVariant &status);
    // "d MMM y · HH:mm" (or "d MMM y") in local time; "" when unreadable.
    Q_INVOKABLE static QString fmt(const QVariant &value, bool time = true);
    // A list card: {id, number, statusLabel, tone, categoryLabel, title,
    //  description, replyExpected, deadline}.
    Q_INVOKABLE static QVariantMap card(const QVariantMap &dispute);
    // The detail: {title, statusLabel, tone, categoryLabel, demande,
    //  bookingLines, deadline, open, replyExpected, messages, decision, note}.
    Q_INVOKABLE static QVariantMap detail(const QVariant &dispute);
    // An attachment opens only over https, or on a loopback address (the
    // local back end in development); anything else is never handed to
    // another application.
    static bool attachmentMayOpen(const QUrl &url);
    Q_INVOKABLE static void openAttachment(const QString &url);
};

// The list of the host's disputes, open or closed.
class APP_EXPORT DisputesListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
  public:
    explicit DisputesListModel(QObject *parent = nullptr);
    QString filter() const { return m_filter; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantList cards() const;
    Q_INVOKABLE void setFilter(const QString &filter);
    Q_INVOKABLE void reload() { load(); }
    // A detail screen closed: the list and the counts are read again.
    Q_INVOKABLE void detailClosed();
    QCoro::Task<void> load();

  signals:
    void changed();

  private:
    ProviderContainer *m_container = nullptr;
    QString m_filter = QStringLiteral("open");
    bool m_loading = true;
    QString m_error;
    QVariantList m_items;
    quint64 m_generation = 0;
};

// One dispute, its thread, and the host's reply with up to 4 photos.
class APP_EXPORT DisputeDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString disputeId READ disputeId WRITE setDisputeId NOTIFY changed)
    Q_PROPERTY(QVariant dispute READ dispute NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // What a send waits for when the back end asked it to wait; "" otherwise.
    Q_PROPERTY(QString progress READ progress NOTIFY changed)
    Q_PROPERTY(QStringList photos READ photos NOTIFY changed)
  public:
    static constexpr int kMaxPhotos = 4;
    explicit DisputeDetailModel(QObject *parent = nullptr);
    QString disputeId() const { return m_id; }
    void setDisputeId(const QString &id);
    QVariant dispute() const { return m_dispute; }
    QString error() const { return m_error; }
    bool sending() const { return m_sending; }
    QString progress() const { return m_progress; }
    QStringList photos() const { return m_photos; }

    Q_INVOKABLE void reload() { load(); }
    Q_INVOKABLE void pick() { pickNow(); }
    Q_INVOKABLE void removePhoto(int index);
    Q_INVOKABLE void send(const QString &text) { sendNow(text); }
    // Adds picked files, no more than the free places.
    void addPhotos(const QStringList &paths);
    QCoro::Task<void> load();
    QCoro::Task<void> pickNow();
    QCoro::Task<void> sendNow(QString text);

    // "image/png" for a ".png" name (any case), "image/jpeg" otherwise.
    static QString mimeTypeOf(const QString &fileName);

  signals:
    void changed();
    // The reply went out: the screen clears its field.
    void sent();

  private:
    void setProgress(const QString &progress);

    ProviderContainer *m_container = nullptr;
    QString m_id;
    QVariant m_dispute;
    QString m_error;
    bool m_sending = false;
    QString m_progress;
    QStringList m_photos;
    // The reply being written: its Idempotency-Key, the same when the same
    // reply goes again after an answer that never came; new once it went.
    SaisieUnique m_reponse{this};
};
