#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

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

    // An amount in whole FCFA as people type it: "12500", "12 500" (plain or
    // non-breaking spaces) and "12.500" group the thousands; a comma starts
    // decimals, which the franc does not have, so "12,5" is refused rather
    // than read as 12 or 125; "12,00" and "12.00" read as 12. A dot that does
    // not group thousands is a decimal point. Groups must be of three digits
    // ("1 25 00" is refused): whatever could be read two ways is refused with
    // its reason, never guessed.
    struct AmountReading {
        std::optional<qint64> value; // whole FCFA, when the text reads
        QString problem;             // French, set when it does not
    };
    static AmountReading readAmount(const QString &text);
    // The same for QML: the message ("" when it reads, and for a blank text,
    // which `required` judges), and the value (-1 when it does not read).
    Q_INVOKABLE static QString amount(const QString &text);
    Q_INVOKABLE static double amountValue(const QString &text);

    // 100 milliards FCFA: the back end's own ceiling for one amount.
    static constexpr qint64 kMaxAmount = 100'000'000'000;
};
