#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"

// What the spaces screens show of a record, worked out in C++ so the QML
// only lays it out: card and header texts, info rows, badges, tariff and
// equipment lines, calendar pages. Also the reloads the screens ask for.
class APP_EXPORT EspacesUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    static EspacesUi *create(QQmlEngine *engine, QJSEngine *);

    // The records of one channel, in order, and how many there are.
    Q_INVOKABLE static QVariantList ofCanal(const QVariantList &records, const QString &canal);
    Q_INVOKABLE static int countOf(const QVariantList &records, const QString &canal);
    // {id, nom, subtitle, typeIcon, capacite, reservations, prix, badgeLabel,
    //  badgeTone ("info"|"success"|"warning"), badgeIcon}.
    Q_INVOKABLE static QVariantMap card(const QVariantMap &record);
    // Header, info rows and the three lists of the detail screen.
    Q_INVOKABLE static QVariantMap detail(const QVariantMap &record);
    Q_INVOKABLE static QVariantMap tarifLine(const QVariantMap &tarif);
    Q_INVOKABLE static QVariantMap equipementLine(const QVariantMap &item);
    // The type codes and long labels the creation forms offer.
    Q_INVOKABLE static QVariantList typeOptions();
    Q_INVOKABLE static QVariantList tarifTypeOptions();
    // The same types as the listing form's chips word them: its texts use
    // the typographic apostrophe throughout ("À l’heure").
    Q_INVOKABLE static QVariantList annonceTarifTypeOptions();
    Q_INVOKABLE static QVariantList categorieOptions();
    // The listing form's rules and texts.
    Q_INVOKABLE static QString annonceStepMessage(int step, const QVariantMap &fields, int photoCount);
    Q_INVOKABLE static int firstFailingStep(const QVariantMap &fields, int photoCount);
    Q_INVOKABLE static QString fcfa(double amount);
    // An amount as typed in a form ("150 000"), written back in FCFA; "0 FCFA"
    // when it does not read.
    Q_INVOKABLE static QString fcfaOfTyped(const QString &typed);
    // Why the figure typed for a form key does not read ("" when it does).
    Q_INVOKABLE static QString figureProblem(const QString &key, const QString &typed);
    Q_INVOKABLE static QStringList equipementLabels();
    Q_INVOKABLE static QString typeFormLabel(const QString &code);
    // A module flag; flags not loaded yet count as on.
    Q_INVOKABLE static bool moduleOn(const QVariant &flags, const QString &key);
    Q_INVOKABLE static QString photoSource(const QString &url);
    Q_INVOKABLE static QString inlineFailure(const QString &failure);

    // A month page: {title, blanks, days, reserved, blocked, today}.
    Q_INVOKABLE static QVariantMap monthPage(int year, int month, const QVariantMap &answer);
    Q_INVOKABLE static QVariantMap shiftMonth(int year, int month, int delta);

    Q_INVOKABLE static void reloadList();
    Q_INVOKABLE static void reloadDetail(const QString &id);
    Q_INVOKABLE static void reloadMonth(const QString &id, int year, int month);
    Q_INVOKABLE static QVariantMap calendrierKey(const QString &id, int year, int month);

  signals:
    // A creation form saved a space of this channel: the list shows it.
    void created(const QString &canal);

  public:
    static EspacesUi *instance();

  private:
    // Private like every shell singleton's: with a public default
    // constructor Qt 6.4 builds its own instance with `new` and never calls
    // create(), so the data-URL image provider would never be installed.
    explicit EspacesUi(QObject *parent = nullptr) : QObject(parent) {}
};
