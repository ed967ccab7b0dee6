// The pages of this feature. The detail pages its routes open are registered
// by their own features (disputes, reservations).
#include "core/navigation/navigator.h"

namespace {
const bool registered =
    Navigator::registerScreen(QStringLiteral("NotificationsScreen"),
                              QStringLiteral("features/notifications/presentation/NotificationsScreen.qml"));
} // namespace
