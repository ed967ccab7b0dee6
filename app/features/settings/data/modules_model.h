#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;
class ProviderWatch;

// The organisation's optional modules and their switches. A switch writes
// its one flag to the back end, then reloads the flags so every screen that
// reads them follows at once.
class APP_EXPORT ModulesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // True only until the flags have loaded once.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // {key, label, description, on} in screen order.
    Q_PROPERTY(QVariantList modules READ modules NOTIFY changed)
    // The module whose save runs ("" when none).
    Q_PROPERTY(QString savingKey READ savingKey NOTIFY changed)
  public:
    explicit ModulesModel(QObject *parent = nullptr);

    bool loading() const;
    QVariantList modules() const;
    QString savingKey() const { return m_savingKey; }

    Q_INVOKABLE void toggle(const QString &key, bool on);
    // Saves one flag; failures end in the snack bar, never in an exception.
    QCoro::Task<void> save(QString key, bool on);

  signals:
    void changed();

  private:
    void setSavingKey(const QString &key);
    QCoro::Task<void> reloadFlags();
    ProviderContainer *m_container = nullptr;
    QPointer<ProviderWatch> m_flags;
    QString m_savingKey;
};
