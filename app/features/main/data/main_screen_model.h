#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include "app_export.h"

class ProviderContainer;
class ProviderWatch;
class MainTabNotifier;

// The main screen's state: its destinations for the member's role and the
// organisation's modules, the selected one, the side bar's hub sections and
// the screen a hub item opened; and its duties while it lives: send the
// sales waiting for finance as it opens (a sign-in), replay the offline
// queue when the network comes back, and reload the dashboard when queued
// writes have gone out.
class APP_EXPORT MainScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each part tells its own change, and only a real one: the screens are
    // built from the destinations and the hub's screen and properties, and a
    // new list or map rebuilds them (their open dialogs, what was typed). A
    // reload of the role, the modules or the badge's count that gives the
    // same values changes nothing on screen.
    Q_PROPERTY(bool roleLoading READ roleLoading NOTIFY roleLoadingChanged)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariantList hubSections READ hubSections NOTIFY hubSectionsChanged)
    Q_PROPERTY(QString hubScreen READ hubScreen NOTIFY hubChanged)
    Q_PROPERTY(QVariantMap hubProperties READ hubProperties NOTIFY hubChanged)
    Q_PROPERTY(int caisseBadge READ caisseBadge NOTIFY caisseBadgeChanged)
  public:
    explicit MainScreenModel(QObject *parent = nullptr);

    bool roleLoading() const;
    QVariantList destinations() const;
    int currentIndex() const;
    QVariantList hubSections() const;
    QString hubScreen() const;
    QVariantMap hubProperties() const;
    int caisseBadge() const;

    // Tapping a destination (either bar): closes any hub screen.
    Q_INVOKABLE void select(int index);
    // Tapping a side-bar hub item: the destination stays as it was.
    Q_INVOKABLE void openHub(const QString &screen, const QVariantMap &properties = {});
    Q_INVOKABLE void selectDestination(const QString &label);
    // After the first frame: the register bubble may show from now on.
    Q_INVOKABLE void markShellConnected();

  signals:
    void roleLoadingChanged();
    void destinationsChanged();
    void currentIndexChanged();
    void hubSectionsChanged();
    void hubChanged();
    void caisseBadgeChanged();

  private:
    void watchQueue();
    QVariant flags() const;
    // Reads the role, the modules, the tab and the badge again, and tells
    // what differs from what was shown.
    void update();
    ProviderContainer *m_container = nullptr;
    MainTabNotifier *m_tab = nullptr;
    QPointer<ProviderWatch> m_role;
    QPointer<ProviderWatch> m_flags;
    QPointer<ProviderWatch> m_unsyncedSales;
    int m_lastQueueCount = 0;
    // What is shown.
    bool m_roleLoading = true;
    QVariantList m_destinations;
    int m_currentIndex = 0;
    QVariantList m_hubSections;
    QString m_hubScreen;
    QVariantMap m_hubProperties;
    int m_caisseBadge = 0;
};

// Pure navigation tables for QML.
class APP_EXPORT ShellNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    using QObject::QObject;
    Q_INVOKABLE QVariantList plusHubSections(const QVariant &flags) const;
};
