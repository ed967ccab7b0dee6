// The pages of this feature, and the detail pages its routes open that no
// feature of their own registers yet (the reservation's is the reservations').
#include "core/navigation/navigator.h"

namespace {
const bool registered =
    Navigator::registerScreen(
        QStringLiteral("NotificationsScreen"),
        QStringLiteral("features/notifications/presentation/NotificationsScreen.qml")) &&
    Navigator::registerScreen(QStringLiteral("DisputeDetailScreen"),
                              QStringLiteral("features/disputes/presentation/DisputeDetailScreen.qml"));
} // namespace
