// The rules behind booking links, occupation control and deposits that do
// not need a database: whether a reservation covers a day noted as used and
// which deposit moves are allowed. Pure functions, so that each rule is
// checked alone.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zelka::server::booking {

// Link modes and statuses, as the app reads them.
inline const QString kReusable = QStringLiteral("REUSABLE");
inline const QString kSingleUse = QStringLiteral("SINGLE_USE");
inline const QString kActive = QStringLiteral("ACTIVE");
inline const QString kUsed = QStringLiteral("USED");
inline const QString kDisabled = QStringLiteral("DISABLED");
inline const QString kExpired = QStringLiteral("EXPIRED");
// How a link reads: an active one whose expiry has come reads "EXPIRED",
// as its public page refuses it. The stored status stays "ACTIVE".
QString shownStatus(const QString &stored, const QVariant &expiresAtMs, qint64 nowMs);

// Deposit statuses: paid money sits HELD until the owner releases it to
// himself or refunds it to the customer; both moves are final.
inline const QString kPending = QStringLiteral("PENDING");
inline const QString kHeld = QStringLiteral("HELD");
inline const QString kReleased = QStringLiteral("RELEASED");
inline const QString kRefunded = QStringLiteral("REFUNDED");
inline const QString kFailed = QStringLiteral("FAILED");
QStringList depositStatuses();

enum class Settlement { Release, Refund };
// Why a deposit in this status cannot be settled (French), or nothing.
std::optional<QString> settlementRefusal(const QString &status);
QString statusAfter(Settlement settlement);

// The app notes a used day as noon of that day on the device's clock, up to
// 14 hours from UTC. The device's day is then the 24 hours around that
// instant, and a reservation covers it when the two overlap.
bool coversNotedDay(qint64 notedMs, qint64 startMs, qint64 endMs);
// The first reservation (not cancelled, with a readable start) that covers
// the noted day, among those of the space.
std::optional<QJsonObject> reservationCovering(qint64 notedMs, const QList<QJsonObject> &reservations);

// A stored text as JSON: null when the column is.
QJsonValue textOrNull(const QVariant &value);

} // namespace zelka::server::booking
