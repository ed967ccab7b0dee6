#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QUrlQuery>

#include "core/app_export.h"

// Serves the kit's line icons tinted in any colour, so one SVG per icon
// covers every theme and state:
//
//   image://icons/home?color=ff6600&size=24
//
// `color` is a hex colour with or without "#" (RRGGBB or AARRGGBB), `size`
// the side in pixels when the Image gives no sourceSize. AppIcon builds
// these addresses; screens use AppIcon rather than the URL.
class APP_EXPORT IconProvider : public QQuickImageProvider {
  public:
    static inline const QString kProviderId = QStringLiteral("icons");
    static constexpr int kDefaultSize = 24;

    IconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The icon `name` drawn in `color` on a transparent square of `side`
    // pixels; a transparent square when there is no such icon.
    static QImage render(const QString &name, const QColor &color, int side);
    static bool exists(const QString &name);

    // The side an address asks for: the Image's sourceSize when it gives
    // one, else the address's "size", else `fallback`.
    static int requestedSide(const QUrlQuery &query, const QSize &requestedSize, int fallback);
    // The colour an address asks for ("color=ff6600", "#" optional), black
    // when it asks none or one that does not read.
    static QColor requestedColor(const QUrlQuery &query);

  private:
    static QString pathOf(const QString &name);
};
