#pragma once

#include <QString>
#include <stdexcept>

#include "app_export.h"

// A document could not be built, written, shared or printed. The message is
// French and may be shown to the user as it is.
class APP_EXPORT DocumentError : public std::runtime_error {
  public:
    explicit DocumentError(const QString &message);
    QString message;
};
