#pragma once

#include <QObject>
#include <QQmlEngine>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Viewing the app as another user (a platform administrator's tool). The
// state is the viewed user's display name, empty when no viewing runs. It
// belongs to the shell, whose bar shows it above every screen; the
// administration screens only start a viewing (setName) and never own it.
class APP_EXPORT ImpersonationNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
  public:
    explicit ImpersonationNotifier(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    void setName(const QString &name);

    // Puts the administrator's own tokens back when they were set aside,
    // removes the set-aside copies and ends the viewing.
    QCoro::Task<void> stop();
    // For the bar's "Quitter": stop, then MainScreen as the only route.
    Q_INVOKABLE void quitter();

  signals:
    void changed();

  private:
    QString m_name;
};
