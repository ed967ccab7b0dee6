#pragma once

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/offline/refused_writes.h"
#include "pos_records.h"

class ProviderContainer;

// The sales whose post to finance the back end refused for good, as
// refused writes: shown with the others (the pending-sync bar, its screen,
// the sign-out check), sent again as they are or with the label, the notes
// or the linked reservation corrected, or given up.
class APP_EXPORT VentesRefusees : public RefusalSource {
    Q_OBJECT
  public:
    static constexpr const char *kSource = "ventes";
    static constexpr const char *kKind = "vente_pos";

    explicit VentesRefusees(ProviderContainer *container);

    QCoro::Task<QList<RefusedWrite>> refused() override;
    QCoro::Task<ResendOutcome> resend(QString id, std::optional<QJsonObject> corrected) override;
    QCoro::Task<bool> discard(QString id) override;

    // A refused sale as the list shows it; its id names its register too.
    static RefusedWrite refusedWrite(const Vente &vente, const QString &caisseId);

  private:
    ProviderContainer *m_container;
};
