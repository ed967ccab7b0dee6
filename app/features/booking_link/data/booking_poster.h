#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <chrono>

#include <QCoro/QCoroTask>

#include "app_export.h"
#include "core/services/documents/poster_logo.h"

// What a booking link is handed out with: the prepared message, and the A5
// poster with its QR code that hangs at the entrance of the space.
namespace BookingShare {
// The space's name, "notre espace" when the record has none.
APP_EXPORT QString spaceName(const QVariantMap &record);
APP_EXPORT QString message(const QVariantMap &record);
// A mail draft with the message, the desktop's stand-in for a phone's
// "share as text".
APP_EXPORT QString mailUrl(const QVariantMap &record);

// The most the QR sheet takes of the poster's title and phone: the poster
// is laid out to hold them.
inline constexpr int kLongestTitle = 60;
inline constexpr int kLongestPhone = 40;

// The poster's pill: the title upper-cased, the default one when blank.
APP_EXPORT QString posterHeading(const QString &title);
APP_EXPORT QString posterFileName(const QString &spaceName);
} // namespace BookingShare

struct APP_EXPORT BookingPosterContent {
    QString spaceName;
    QString phone; // blank: no phone box
    QString title;
    QString url;
};

// The poster's PDF drawn with `logo` (a null image: none). Throws
// DocumentError.
APP_EXPORT QByteArray drawBookingQrPoster(const BookingPosterContent &content, const QImage &logo = {});

// Fetches the logo (when `logoUrl` is not blank) and draws the poster on a
// worker thread (DocumentWorker).
// Throws DocumentError, never because of the logo.
APP_EXPORT QCoro::Task<QByteArray> buildBookingQrPoster(QString spaceName, QString logoUrl, QString phone,
                                                        QString title, QString url);
