#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "app_notification.h"

class ProviderContainer;
class ProviderWatch;

// The notifications screen's state and actions: the rows of the history
// with each kind's colour and icon and the relative time, marking read,
// clearing, opening what an item is about, and the push test.
class APP_EXPORT NotificationsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool testRunning READ testRunning NOTIFY changed)
  public:
    explicit NotificationsScreenModel(QObject *parent = nullptr);

    bool loading() const;
    bool hasError() const;
    QString error() const;
    QVariantList rows() const;
    bool testRunning() const { return m_testRunning; }

    // A tap on a row: marks it read and opens its route, if any.
    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void testPush();
    // The relative times move on while the screen stays open.
    Q_INVOKABLE void refreshTimes() { emit changed(); }

    // "À l'instant", "Il y a 5 min", "Il y a 3 h", "Il y a 6 j", else the date.
    static QString relativeTime(const QDateTime &createdAt, const QDateTime &now);
    // The dialog text for the back end's answer to the push test.
    static QString pushTestReport(const QJsonValue &answer);
    // The palette colour name (AppColors) and icon of a kind.
    static QString toneOf(NotifType type);
    static QString iconOf(NotifType type);

  signals:
    void changed();
    void pushReportReady(const QString &report);

  private:
    QCoro::Task<void> runPushTest();
    QVariantList m_cached;
    QPointer<ProviderContainer> m_container;
    QPointer<ProviderWatch> m_watch;
    bool m_testRunning = false;
};
