#pragma once

#include <QImage>
#include <QString>
#include <chrono>

#include <QCoro/QCoroTask>

#include "app_export.h"

// The organisation's logo for a poster (booking links, the digital menu).

// Whether a logo may be fetched from `address`: http(s) with a host only.
// A file, data or resource address would let a back-end value read this
// computer's files into a document that leaves it.
APP_EXPORT bool isPosterLogoAddress(const QString &address);

// A plain GET of an http(s) address (no API headers, no token) given up
// after `limit`. Only a 200 with a body that decodes as an image counts; any
// other outcome, from a bad address to the time limit, gives a null image:
// a poster without logo is still a poster.
APP_EXPORT QCoro::Task<QImage> fetchPosterLogo(QString address,
                                               std::chrono::milliseconds limit = std::chrono::seconds(10));
