#pragma once

#include <QObject>

#include "app_export.h"

// Raised by every routine that writes point-of-sale sales, so the figures
// built from them (the register's day, the dashboard) are read again.
class APP_EXPORT PosSalesEvents : public QObject {
    Q_OBJECT
  public:
    static PosSalesEvents &instance();
  signals:
    void changed();
};
