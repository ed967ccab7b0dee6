// The pages of this feature, opened by name (a dispute's notification or
// push message leads to "DisputeDetailScreen").
#include "core/navigation/navigator.h"

namespace {
const bool registered =
    Navigator::registerScreen(QStringLiteral("DisputeDetailScreen"),
                              QStringLiteral("features/disputes/presentation/DisputeDetailScreen.qml"));
} // namespace
