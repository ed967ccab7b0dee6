#pragma once

#include <QObject>
#include <QRegularExpression>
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
    // What a figure field lets be typed: digits and the spaces that group
    // them (plain, no-break, narrow no-break), so that "12 500" goes in;
    // the other also lets a point in, for the reader to refuse with why.
    //   input.validator: RegularExpressionValidator { regularExpression: Validators.figureKeys }
    Q_PROPERTY(QRegularExpression figureKeys READ figureKeys CONSTANT)
    Q_PROPERTY(QRegularExpression figureKeysWithPoint READ figureKeysWithPoint CONSTANT)
    // A figure that may have decimals (a quantity of 2,5, a deposit of
    // 12,5 %): a comma too, for lireDecimalSaisi to read or refuse.
    Q_PROPERTY(QRegularExpression figureKeysWithDecimal READ figureKeysWithDecimal CONSTANT)

  public:
    using QObject::QObject;

    static QRegularExpression figureKeys();
    static QRegularExpression figureKeysWithPoint();
    static QRegularExpression figureKeysWithDecimal();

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
    // A typed figure, read as every form reads it (lireNombreSaisi): empty
    // passes; otherwise a whole number from `minimum` to `maximum`, grouped
    // by spaces or not.
    Q_INVOKABLE static QString wholeNumber(const QString &text, qint64 maximum, qint64 minimum = 0);
    // An amount in whole FCFA, up to the back end's bound.
    Q_INVOKABLE static QString amount(const QString &text);
    // A count of people, items or hours, up to a million.
    Q_INVOKABLE static QString count(const QString &text);

    // Fewer digits than any subscriber number in the region is a typo.
    static constexpr int kPhoneMinDigits = 8;
};
