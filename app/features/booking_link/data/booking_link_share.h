#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include "app_export.h"

// The share sheet's texts and addresses for a booking-link record.
class APP_EXPORT BookingShareUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The most the QR sheet's fields take: the poster holds that much.
    Q_PROPERTY(int longestTitle READ longestTitle CONSTANT)
    Q_PROPERTY(int longestPhone READ longestPhone CONSTANT)
  public:
    explicit BookingShareUi(QObject *parent = nullptr) : QObject(parent) {}
    static int longestTitle();
    static int longestPhone();
    Q_INVOKABLE static QString linkUrl(const QVariantMap &record);
    Q_INVOKABLE static QString spaceName(const QVariantMap &record);
    Q_INVOKABLE static QString message(const QVariantMap &record);
    // WhatsApp's click-to-chat with the message and no recipient.
    Q_INVOKABLE static QString whatsAppUrl(const QVariantMap &record);
    Q_INVOKABLE static QString mailUrl(const QVariantMap &record);
};

// The QR sheet's poster: built with the branding's logo when it is already
// known and written to the private document folder, then handed to the
// share sheet or to the print dialog. One poster at a time.
class APP_EXPORT BookingPosterMaker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit BookingPosterMaker(QObject *parent = nullptr);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // `share`: the file goes to `shareReady`; otherwise to `printReady`.
    Q_INVOKABLE void make(const QString &url, const QString &spaceName, const QString &title,
                          const QString &phone, bool share);

  signals:
    void busyChanged();
    void shareReady(const QString &path);
    void printReady(const QString &path);
    void failed(const QString &text);

  private:
    bool m_busy = false;
};
