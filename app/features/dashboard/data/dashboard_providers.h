#pragma once

#include <QDate>
#include <QObject>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/providers/provider_container.h"
#include "features/pos/data/pos_records.h"

// The dashboard's figures (a DashboardData), from four back-end reads
// made at once. Each load also stores the signed-in user as "current_user".
APP_EXPORT extern const ProviderDef dashboardProvider;

// The number of point-of-sale sales made today on the device's registers.
APP_EXPORT extern const ProviderDef posVentesCountProvider;
APP_EXPORT int countSalesOn(const QList<Vente> &ventes, const QDate &day);

// Whether the getting-started card shows (a bool). Lives with the container.
APP_EXPORT extern const ProviderDef premiersPasVisibleProvider;

// The getting-started card's state. It starts shown and then follows the
// stored choice, which outlives sign-outs: the card is about the device's
// business, not one session.
class APP_EXPORT PremiersPasNotifier : public QObject {
    Q_OBJECT
  public:
    explicit PremiersPasNotifier(QObject *parent = nullptr);
    bool visible() const { return m_visible; }
    // Both store the choice first; a failed store throws and changes nothing.
    QCoro::Task<void> masquer();
    QCoro::Task<void> reafficher();

  signals:
    void changed();

  private:
    QCoro::Task<void> charger();
    void setVisible(bool visible);
    bool m_visible = true;
};
