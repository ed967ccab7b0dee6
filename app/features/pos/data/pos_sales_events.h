#pragma once

#include <QObject>

#include "app_export.h"

// Raised by every routine that writes point-of-sale sales, so the figures
// built from them (the register's day, the dashboard, the count of sales
// waiting for the push) are read again. `changed` follows at the next turn
// of the event loop, once for every write made until then, so a burst of
// writes reads the figures again once rather than once per sale. The push's
// own marks raise nothing: no figure of the day changes with them, and the
// push refreshes its count when it ends.
class APP_EXPORT PosSalesEvents : public QObject {
    Q_OBJECT
  public:
    static PosSalesEvents &instance();
    // Sales were written.
    void notify();
  signals:
    void changed();

  private:
    bool m_pending = false;
};
