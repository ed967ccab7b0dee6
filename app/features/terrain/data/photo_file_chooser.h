#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Lets the user choose the picture of an incident from the files, on a
// computer without a camera. The record keeps the chosen file's path as it
// is; nothing is copied.
class APP_EXPORT PhotoFileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    using QObject::QObject;
    bool busy() const { return m_busy; }
    Q_INVOKABLE void choose();

  signals:
    void busyChanged();
    void chosen(const QString &path);

  private:
    QCoro::Task<void> run();
    bool m_busy = false;
};
