#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

// What the administration screens make of the back end's answers: names,
// groups, chips, dates and links. Pure functions, exposed to QML.
class APP_EXPORT AdminRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit AdminRules(QObject *parent = nullptr) : QObject(parent) {}

    // "firstName lastName" trimmed; else the e-mail; else `fallback`.
    Q_INVOKABLE static QString displayName(const QVariant &user, const QString &fallback = QString());
    // [{group, items}] in the order each group first appears; items without
    // a group go under "Autres".
    Q_INVOKABLE static QVariantList grouped(const QVariant &items);
    // A setting's value as its row shows it: a whole number of a "number"
    // setting grouped by thousands as every amount is ("5 000"), anything
    // else as its text. The edit field keeps the value as stored.
    Q_INVOKABLE static QString settingValue(const QVariant &setting);
    // "dd/MM/yyyy · HH:mm" / "dd/MM/yyyy" of an ISO 8601 text as written
    // (no time-zone conversion); "" for a missing or unreadable date, whose
    // line is then hidden, never shown as today.
    Q_INVOKABLE static QString dateTimeAsWritten(const QVariant &iso);
    Q_INVOKABLE static QString dateAsWritten(const QVariant &iso);
    // The same in the device's time zone.
    Q_INVOKABLE static QString localDateTime(const QVariant &iso);
    // The activity log's vocabulary.
    Q_INVOKABLE static QString actionTitle(const QVariant &action);
    Q_INVOKABLE static QString actionIcon(const QVariant &action);
    // "<entity type> · <person>", each part only when present.
    Q_INVOKABLE static QString activityLine(const QVariant &entry);
    // An access request's status chip: {text, tone}.
    Q_INVOKABLE static QVariantMap requestStatus(const QVariant &status);
    // The chips of an organisation's summary, and of its detail.
    Q_INVOKABLE static QStringList organisationChips(const QVariant &org);
    Q_INVOKABLE static QStringList detailChips(const QVariant &detail);
    // A whole count of a JSON number (missing: 0), and a money amount.
    Q_INVOKABLE static qint64 count(const QVariant &value);
    Q_INVOKABLE static double amount(const QVariant &value);
    // The overview's six cards: [{label, value, icon, highlight}].
    Q_INVOKABLE static QVariantList overviewCards(const QVariant &overview);
    // The WhatsApp link to answer an access request: the number in
    // international digits (local, "+225" or "00225" forms alike) and a
    // greeting that names the person.
    Q_INVOKABLE static QString contactText(const QVariant &request);
    Q_INVOKABLE static QString contactUrl(const QVariant &request);
    // The download page's save body: every key with its trimmed text.
    Q_INVOKABLE static QVariantMap landingContent(const QVariantMap &texts);
};
