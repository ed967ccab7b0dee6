#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

// How a picture is re-encoded before it leaves the device.
struct ImageEncoding {
    int quality = 70;    // JPEG quality, 1–100
    int maxWidth = 1200; // wider pictures are scaled down; 0 keeps the width
    // A file named ".png" stays PNG (lossless, transparency kept), scaled
    // like any other; one that needs no scaling keeps its own bytes.
    bool keepPng = false;
};

// A picture ready for the image service: JPEG bytes (PNG ones when kept as
// PNG) and the name to send.
struct PreparedImage {
    QByteArray bytes;
    QString fileName;
    QSize size;
};

// The last part of a path after its final "/", with a ".jpg" ending when
// the picture was another format (it is sent re-encoded as JPEG).
APP_EXPORT QString uploadFileName(const QString &path);

// Narrower than `maxWidth` or equal: kept as it is (never enlarged).
// Wider: scaled down to `maxWidth`, the aspect ratio kept.
APP_EXPORT QImage fitToWidth(const QImage &image, int maxWidth);

// JPEG at `quality`; transparent areas become white rather than black.
APP_EXPORT QByteArray encodeJpeg(const QImage &image, int quality);

// Reads, turns upright (camera orientation), scales and re-encodes the file.
// Blocking and thread-safe. Throws ImageUploadException when the file
// cannot be read as a picture (whatever its name says).
APP_EXPORT PreparedImage prepareImageFile(const QString &path, ImageEncoding encoding);

// The same on the thread pool: a 12-megapixel photo takes long enough to
// decode and resize that the window would freeze.
APP_EXPORT QCoro::Task<PreparedImage> prepareImageFileInBackground(QString path, ImageEncoding encoding);
