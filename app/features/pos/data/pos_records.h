#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "app_export.h"

// A cash register of the point of sale. Only the fields the app reads are
// typed; the stored object is kept whole so rewriting a register never
// drops what a newer version wrote into it.
struct APP_EXPORT Caisse {
    QString id;
    QString nom;
    QDateTime createdAt;
    QJsonObject stored;

    static Caisse fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// A completed sale of one register.
struct APP_EXPORT Vente {
    QString id;
    QDateTime createdAt; // local time; invalid when the stored text is not a date
    double total = 0;
    bool annule = false;
    // True once the sale was pushed to the finance ledger.
    bool syncFinance = false;
    QJsonObject stored;

    static Vente fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// The register every device starts with.
APP_EXPORT Caisse defaultCaisse(const QDateTime &createdAt);

// Stored lists are JSON text; these throw FormatError when the text is not
// a JSON list of objects.
APP_EXPORT QList<Caisse> caissesFromText(const QString &text);
APP_EXPORT QList<Vente> ventesFromText(const QString &text);
APP_EXPORT QString caissesToText(const QList<Caisse> &caisses);
