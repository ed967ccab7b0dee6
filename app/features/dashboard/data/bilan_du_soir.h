#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "app_export.h"
#include "features/bilan/data/bilan_data.h"

class ProviderWatch;

// The evening card: today's sales from midnight to the moment the card was
// first built. It keeps that period while it lives, so the figure does not
// move under the user's eyes; a new card takes a new one.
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
    BilanData bilan() const;
    BilanPeriod m_period;
    QPointer<ProviderWatch> m_watch;
};
