#pragma once

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Opens addresses in the desktop's own applications, through the host's
// "url_launcher" plug-in. Only web pages (http, https, which covers
// WhatsApp's wa.me), phone numbers (tel:) and e-mail (mailto:, with an
// address or at least a subject or body) go out: anything else could start
// a local program.
namespace UrlOpener {
APP_EXPORT bool isOpenable(const QUrl &url);
// True when an application took the address; false when it was refused,
// nothing could open it or the plug-in is missing. Never throws.
APP_EXPORT QCoro::Task<bool> open(QString url);
// A file inside the private document folder, in the default application
// for its type. Never throws.
APP_EXPORT QCoro::Task<bool> openFile(QString path);

inline constexpr const char *kChannel = "url_launcher";
} // namespace UrlOpener

// The text percent-encoded the way a URI component is: everything but
// letters, digits and - _ . ! ~ * ' ( ).
APP_EXPORT QString encodeUriComponent(const QString &text);
