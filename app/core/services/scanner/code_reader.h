#pragma once

#include <QImage>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Reads the codes in a picture (a camera frame, an image file) with
// ZXing: QR codes, and the other symbols badges and labels carry. Each code
// found is a text, or a null QVariant when its content is not text (raw
// bytes), in reading order. The decoding never runs on the UI thread.
class APP_EXPORT CodeReader {
  public:
    // Runs on the calling thread: for the worker that decodes frames.
    static QVariantList read(const QImage &image);

    // The same on Qt's thread pool.
    static QCoro::Task<QVariantList> readAway(QImage image);

    // An image file, loaded and decoded on the thread pool. Throws
    // ScanError when the file is not an image this build can read.
    static QCoro::Task<QVariantList> readFile(QString path);
};

class APP_EXPORT ScanError : public std::runtime_error {
  public:
    explicit ScanError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
    QString message;
};
