#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "app_export.h"
#include "features/bilan/data/bilan_data.h"

class ProviderWatch;

// The evening card: today's sales from midnight to now. The period is taken
// when the card is built and taken again when a sale is written or a new
// day starts, so the figure stays current while the dashboard stays open.
class APP_EXPORT BilanDuSoirModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)
  public:
    explicit BilanDuSoirModel(QObject *parent = nullptr);
    BilanPeriod period() const { return m_period; }
    // Shown once the report is in and counts at least one sale.
    bool shown() const;
    QString total() const;
    QString line() const;
    Q_INVOKABLE void open();

  signals:
    void changed();

  private:
    void takePeriod();
    void read();
    BilanData bilan() const;
    BilanPeriod m_period;
    QPointer<ProviderWatch> m_watch;
    // The last figures read, shown while those of the new period load: a
    // card that left at every sale and came back moved the whole dashboard.
    std::optional<BilanData> m_last;
};
