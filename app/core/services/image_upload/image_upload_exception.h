#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "app_export.h"

// The image service refused a picture, or the picture could not be made
// ready for it. `message` is French and shown to the user as it is;
// `detail` keeps the service's own explanation (English, for the logs).
class APP_EXPORT ImageUploadException : public std::runtime_error {
  public:
    explicit ImageUploadException(QString message, QString detail = {});
    QString message;
    QString detail;
    // The service's status when it refused the picture (0 otherwise), and
    // the wait it asked for before trying again, when it said one.
    int status = 0;
    std::optional<std::chrono::seconds> retryAfter;

    static QString refusedStatus(int status);
    static QString missingUrl();
    static QString unsafeAddress();
    static QString unreadableImage(const QString &fileName);
};
