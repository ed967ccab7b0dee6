#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "app_export.h"

// The screen a notification's route leads to, with what it is built with.
struct APP_EXPORT RouteTarget {
    QString screen;
    QVariantMap properties;
    // Shown by the placeholder while the screen is not part of the build.
    QString placeholderTitle;
    bool operator==(const RouteTarget &) const = default;
};

// Route texts: "devis:<id>", "prospect:<id>", "reservation:<id>",
// "litige:<id>" and exactly "lien". The id is handed to the screen as it is;
// screens put it in a path only through apiPath/pathId, so an id of any
// shape stays one path segment.
namespace NotificationRoutes {
inline const QString kDefaultReference = QStringLiteral("Demande Zelka");

// What a tap on an item of the list opens; nothing for any other text.
APP_EXPORT std::optional<RouteTarget> target(const QString &route,
                                             const QString &reference = kDefaultReference);
// What a tapped push message opens: only disputes and reservations.
APP_EXPORT std::optional<RouteTarget> pushTarget(const QString &route, const QString &reference);
// Pushes the screen on the global navigator. A screen this build does not
// have yet opens as a titled placeholder.
APP_EXPORT void open(const RouteTarget &target);
} // namespace NotificationRoutes
