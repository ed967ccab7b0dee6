#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include "core/app_export.h"

// Serves a short text (an emoji, a category's mark) drawn once into an image
// that the engine then caches like any other:
//
//   image://emoji/%F0%9F%8D%BA?size=16&color=ffffff
//
// A list that shows an emoji on each of its rows then lays out no text for
// it: a colour emoji costs a fallback font's lookup and shaping in every
// text that holds one, where a cached image costs nothing. The text is
// drawn as plain text, never read as markup. AppEmoji builds the address.
class APP_EXPORT EmojiProvider : public QQuickImageProvider {
  public:
    static inline const QString kProviderId = QStringLiteral("emoji");
    static constexpr int kDefaultSize = 16;
    static constexpr int kLongestText = 16;

    EmojiProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // `text` drawn centred on a transparent square of `side` pixels; past
    // kLongestText characters, nothing is drawn. A mark drawn by a text font
    // rather than a colour one (a gear, a dish) takes `color`, as a text would.
    static QImage render(const QString &text, int side, const QColor &color = Qt::black);
};
