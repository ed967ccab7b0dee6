#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

#include "app_export.h"

// Shows photos carried as data URLs ("data:image/jpeg;base64,..."). QML asks
// for "image://dataurl/<key>"; the key stands for a data URL remembered by
// sourceFor(), so the long text never travels in the image's address. The
// base64 is decoded on the thread pool, never on the UI thread.
class APP_EXPORT DataUrlImageProvider : public QQuickAsyncImageProvider {
  public:
    static constexpr const char *kId = "dataurl";
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The address to give an Image for a photo's "url": data URLs go
    // through this provider, anything else is loaded as it is.
    static QString sourceFor(const QString &url);
    // The image of a data URL: the text after its last comma, as base64. A
    // null image when that is not base64 of an image.
    static QImage decode(const QString &dataUrl, const QSize &requestedSize = {});
};
