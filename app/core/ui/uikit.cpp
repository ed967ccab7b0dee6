#include "uikit.h"

#include <QQmlEngine>

#include "core/ui/icon_provider.h"

void registerUiKit(QQmlEngine *engine) {
    // The engine owns and deletes the provider; a second call replaces
    // nothing and would leak, so it is skipped.
    if (engine->imageProvider(IconProvider::kProviderId))
        return;
    engine->addImageProvider(IconProvider::kProviderId, new IconProvider);
}
