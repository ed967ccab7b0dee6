#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariantList>

#include "app_export.h"

// The owner's figures of the day, as the dashboard shows them.
struct APP_EXPORT DashboardData {
    QString firstName;
    qint64 totalReservations = 0;
    int nbAujourdhui = 0;
    QVariantList prochaines; // upcoming reservations (maps), in the back end's order
    double revenusMois = 0;
    double soldesEnAttente = 0;
    bool aDesEspaces = false;
};
Q_DECLARE_METATYPE(DashboardData)

// The four answers a dashboard load reads.
struct DashboardAnswers {
    QJsonValue reservations; // "/vovad/reservations/dashboard"
    QJsonValue finance;      // "/vovad/finance/summary"
    QJsonValue espaces;      // "/vovad/espaces"
    QJsonValue me;           // "/auth/me"
};

struct DashboardRead {
    DashboardData data;
    QJsonObject user; // stored as "current_user"
};

// Checks the shapes and builds the figures. Absent (or null) fields count as
// zero or empty; a field of another type than expected is a fault of the
// back end that a new try cannot mend, and throws ProgrammingError.
APP_EXPORT DashboardRead readDashboard(const DashboardAnswers &answers);
