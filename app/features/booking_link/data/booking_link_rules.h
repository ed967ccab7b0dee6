#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include "app_export.h"
#include "core/ui/nombre_saisi.h"

// What the booking-link screens show of the back end's records, and the
// bodies they send. Pure functions, so the screens stay layout only.
namespace BookingLinkRules {

// The deposit typed by hand, read as every typed amount ("12 500"): whole
// francs from 1 up; empty or 0 asks for the amount.
APP_EXPORT NombreSaisi depositOf(const QString &text);

// "0 vue", "1 vue", "2 vues": the plural starts at 2, as French counts.
APP_EXPORT QString countLabel(qint64 count, const QString &word);

// A link card: {id, nom, status, statusLabel, statusTone, views, usages,
// modeLabel, active}. Tones are AppColors property names.
APP_EXPORT QVariantMap linkCard(const QVariantMap &record);

// What the form sends; only filled entries go out.
struct LinkDraft {
    QString espaceId;
    QString mode = QStringLiteral("REUSABLE");
    QString clientNom;
    QString clientTel;
    QDate expiry;
    bool depositAsked = false;
    double depositAmount = 0;
};
APP_EXPORT QJsonObject creationBody(const LinkDraft &draft);
// "Expire le 5/3/2026", or the muted hint without a day.
APP_EXPORT QString expiryLabel(QDate day);

// A deposit card: {id, nom, statusLabel, statusTone, amount, date, held}.
APP_EXPORT QVariantMap depositCard(const QVariantMap &record);

// The occupation screen's banner {ok, text} and one card
// {id, anomalie, title, verdict, note}.
APP_EXPORT QVariantMap occupationBanner(const QVariantMap &answer);
APP_EXPORT QVariantMap occupationTile(const QVariantMap &record);
APP_EXPORT QJsonObject occupationBody(const QString &espaceId, QDate day, const QString &note);

} // namespace BookingLinkRules
