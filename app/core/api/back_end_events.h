#pragma once

#include <QObject>
#include <QString>

#include "app_export.h"

// What the back end did with the app's requests, told to the whole process
// whichever ApiClient sent them.
class APP_EXPORT BackEndEvents : public QObject {
    Q_OBJECT
  public:
    static BackEndEvents &instance();

  signals:
    // A write (anything but a GET) the back end took: what screens show of
    // the organisation's figures may have changed.
    void wrote(const QString &path);
    // The back end gave an HTTP answer, whatever its status: it can be
    // reached, even when it refused.
    void heard();

  private:
    BackEndEvents() = default;
};
