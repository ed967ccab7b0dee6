#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "field_records.h"

class ProviderWatch;

// What the field mode screen shows, derived from the stored lists at every
// change: today's incidents newest first, today's counts and the date line.
// The three changes (add an incident, delete one, add an equipment
// departure) go to the store and then reload the lists; the sheets that ask
// for them close at once and do not wait.
class APP_EXPORT TerrainModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList todayIncidents READ todayIncidents NOTIFY changed)
    Q_PROPERTY(int incidentCount READ incidentCount NOTIFY changed)
    Q_PROPERTY(int sortieCount READ sortieCount NOTIFY changed)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY changed)
    Q_PROPERTY(QVariantList types READ types CONSTANT)
  public:
    explicit TerrainModel(QObject *parent = nullptr);

    QVariantList todayIncidents() const { return m_todayIncidents; }
    int incidentCount() const { return int(m_todayIncidents.size()); }
    int sortieCount() const { return m_sortieCount; }
    QString dateLabel() const;
    QVariantList types() const;

    // `type` is a stored type name; the texts are the sheet's fields as typed.
    Q_INVOKABLE void addIncident(const QString &type, const QString &description, const QString &photoPath,
                                 const QString &equipement, const QString &cout);
    Q_INVOKABLE void addSortie(const QString &equipement, const QString &quantite, const QString &notes);
    Q_INVOKABLE void deleteIncident(const QString &id);
    // Reads both lists again; returns at once.
    Q_INVOKABLE void refresh();

    // Where a photo taken with the camera is kept: the record keeps this path.
    Q_INVOKABLE static QString newPhotoPath();
    // The text of a detection's first code, or "" when it has none.
    Q_INVOKABLE static QString firstText(const QVariantList &codes);

    // The card of one incident, as the screen shows it.
    static QVariantMap cardOf(const IncidentItem &item);
    // Today's incidents, newest first.
    static QList<IncidentItem> ofDay(const QList<IncidentItem> &all, QDate day);

  signals:
    void changed();

  private:
    void derive();
    static QCoro::Task<void> store(QCoro::Task<void> change, int which, QString failure);

    QPointer<ProviderWatch> m_incidents;
    QPointer<ProviderWatch> m_sorties;
    QVariantList m_todayIncidents;
    int m_sortieCount = 0;
};
