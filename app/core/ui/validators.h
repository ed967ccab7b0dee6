#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/app_export.h"

// The common input rules, with the message a field shows under itself.
// Each rule answers "" when the text passes, so rules chain with ||:
//
//   AppTextField {
//       validator: t => Validators.required(t) || Validators.email(t)
//   }
class APP_EXPORT Validators : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    // Blank text (spaces only) counts as empty.
    Q_INVOKABLE static QString required(const QString &text,
                                        const QString &message = QStringLiteral("Requis"));
    // A light check: the server is the judge of an address; this only
    // catches the obvious slips before a round trip.
    Q_INVOKABLE static QString email(const QString &text);
    // Counted as typed: a password's spaces are part of it.
    Q_INVOKABLE static QString minLength(const QString &text, int n);
    // An optional phone number: empty passes; otherwise digits and spaces,
    // with "+" only in front.
    Q_INVOKABLE static QString phone(const QString &text);

    // Fewer digits than any subscriber number in the region is a typo.
    static constexpr int kPhoneMinDigits = 8;
};
