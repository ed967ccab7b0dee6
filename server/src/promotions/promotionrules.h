// How a promotion reads on the marketplace: the titles an offer may take,
// the offer as customers read it and the time it has left. Pure functions,
// so that each reading is checked alone.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zelka::server::promotions {

// The offer titles a promotion may take.
QStringList promotionTitles();
// "−15 % · Offre week-end (en semaine)": the offer as customers read it.
QString promotionPreview(const QString &title, std::optional<int> discountPct, const QString &conditions);
// Time left before the end, in the largest whole unit: "Plus que 3 jours".
QString promotionCountdown(qint64 msLeft);

} // namespace zelka::server::promotions
