#pragma once

#include <QQuickImageProvider>

#include "app_export.h"

// Serves "image://qr/<text percent-encoded>" to QML: the text's QR code,
// black on white with its quiet zone, in whole pixels per module (as close
// to the requested size as that allows). An empty or too long text gives a
// blank image.
class APP_EXPORT QrImageProvider : public QQuickImageProvider {
  public:
    static constexpr const char *kId = "qr";

    QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The source an Image shows `text` with.
    static QString sourceFor(const QString &text);
    // The text an id stands for (QML may have decoded part of it already).
    static QString textOf(const QString &id);
};
