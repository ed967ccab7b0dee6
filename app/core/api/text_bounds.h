#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"

// The most characters the back end takes in each text a form sends, read
// from the table the back end itself is built from (bounds/text_bounds.h),
// so a field never takes what saving would refuse:
//
//   AppTextField {
//       limite: TextBounds.of("PUT /users/me/profile", "firstName")
//   }
//
// A text the app composes from typed ones (a label built around a name) is
// made to fit its bound with fitted().
class APP_EXPORT TextBounds : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // The bound of `field` ("nom", "details.telephone", "zones[].nom") in
    // the body of `route` ("POST /vovad/espaces/{id}/tarifs"); 0, and a
    // warning, when the table names no such field.
    Q_INVOKABLE static int of(const QString &route, const QString &field);

    // The text as one line of at most `maxLength` characters: each run of
    // line breaks, tabs and other control characters becomes one space, a
    // lone half of a surrogate pair becomes U+FFFD, the ends are trimmed,
    // and a text still too long is cut at the last whole character (never
    // inside a pair, an accent or an emoji) that leaves room for "…".
    static QString fitted(const QString &text, int maxLength);
};
