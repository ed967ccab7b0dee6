#include "uikit.h"

#include <QQmlEngine>

#include "core/ui/emoji_provider.h"
#include "core/ui/icon_provider.h"
#include "core/ui/reader_presses.h"
#include "core/ui/remote_images.h"
#include "core/ui/stray_presses.h"

void registerUiKit(QQmlEngine *engine) {
    // Every sheet and prompt of every window lets its first half second's
    // stray presses go nowhere.
    StrayPresses::install();
    // A screen reader's press on any button does what a tap does.
    ReaderPresses::install();
    // Every fetch the engine makes (an Image's source, a picture in a text
    // read as markup) goes through the restricted access; one factory
    // serves every engine and lives as long as the program.
    static RemoteImages::Factory factory;
    if (!engine->networkAccessManagerFactory())
        engine->setNetworkAccessManagerFactory(&factory);
    // The engine owns and deletes the provider; a second call replaces
    // nothing and would leak, so it is skipped.
    if (engine->imageProvider(IconProvider::kProviderId))
        return;
    engine->addImageProvider(IconProvider::kProviderId, new IconProvider);
    engine->addImageProvider(EmojiProvider::kProviderId, new EmojiProvider);
}
