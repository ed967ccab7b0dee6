#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>
#include <optional>

#include "app_export.h"
#include "core/permissions/roles.h"

class ProviderContainer;

// One main destination of the shell. The label is its identity.
struct APP_EXPORT Destination {
    QString label;
    QString icon;
    QString screen;
};

// The main destinations of a role (none = the owner) under the module flags
// (an invalid QVariant while they load). Flags only change the owner's list.
APP_EXPORT QList<Destination> destinationsPour(std::optional<EmployeeRole> role, const QVariant &flags);

// One entry of the "Plus" hub, and its sections.
struct APP_EXPORT HubItem {
    QString icon;
    QString title;
    QString subtitle;
    QString tint; // a colour name of the palette
    QString screen;
    QVariantMap properties;
};

struct APP_EXPORT HubSection {
    QString title;
    QList<HubItem> items;
};

APP_EXPORT QList<HubSection> plusHubSections(const QVariant &flags);
APP_EXPORT QVariantList toVariant(const QList<Destination> &destinations);
APP_EXPORT QVariantList toVariant(const QList<HubSection> &sections);

// The selected main destination (by position in the current list) and the
// screen opened from a side-bar hub item. Lives for the whole run; an
// account that signs in starts on its first destination, never on the
// screen the one before it left open.
class APP_EXPORT MainTabNotifier : public QObject {
    Q_OBJECT
  public:
    explicit MainTabNotifier(QObject *parent = nullptr);
    int index() const { return m_index; }
    void setIndex(int index);
    QString hubScreen() const { return m_hubScreen; }
    QVariantMap hubProperties() const { return m_hubProperties; }
    void setHubScreen(const QString &screen, const QVariantMap &properties = {});

  signals:
    void changed();

  private:
    void startOver();
    int m_index = 0;
    QString m_hubScreen;
    QVariantMap m_hubProperties;
};

// Selects a destination by its label in the list of the current role and
// flags; nothing changes when the list has no such destination.
APP_EXPORT void selectDestination(ProviderContainer *container, const QString &label);
