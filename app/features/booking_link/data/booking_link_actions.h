#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "app_export.h"
#include "core/ui/saisie_unique.h"

// What the booking-link screens show of a record, and their reloads.
class APP_EXPORT BookingLinkUi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
  public:
    explicit BookingLinkUi(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QVariantMap linkCard(const QVariantMap &record);
    Q_INVOKABLE static QVariantMap depositCard(const QVariantMap &record);
    Q_INVOKABLE static QVariantMap occupationBanner(const QVariantMap &answer);
    Q_INVOKABLE static QVariantMap occupationTile(const QVariantMap &record);
    // A module flag; flags not loaded yet count as on.
    Q_INVOKABLE static bool moduleOn(const QVariant &flags, const QString &key);
    // "Session expirée" for a refused token, else the plain loading error.
    Q_INVOKABLE static QString loadErrorTitle(const QString &error);
    Q_INVOKABLE static void reloadLinks();
    Q_INVOKABLE static void reloadOccupations();
    Q_INVOKABLE static void reloadDeposits();
};

// The list's writes: disabling a link, and telling the user about a new one.
class APP_EXPORT BookingLinkActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
  public:
    explicit BookingLinkActions(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void disable(const QString &id);
    // Posts the in-app notification that a link was created.
    Q_INVOKABLE void announce(const QVariantMap &record);

  signals:
    void failed(const QString &text);
};

// Occupation control: the spaces to choose from, adding a noted day and
// removing one. Outcomes come back as signals; a screen closed meanwhile
// hears nothing. A day is added once per opening of its sheet (`ouvrir`),
// under that opening's Idempotency-Key.
class APP_EXPORT OccupationEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  public:
    explicit OccupationEditor(QObject *parent = nullptr) : QObject(parent) {}
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // Fetches the spaces fresh; `ready` with [{id, nom}] or `noSpaces`.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void ouvrir() { m_saisie.ouvrir(); }
    // `day` is a QML date: its local calendar day is what counts.
    Q_INVOKABLE void add(const QString &espaceId, const QDateTime &day, const QString &note);
    Q_INVOKABLE void remove(const QString &id);

  signals:
    void busyChanged();
    void ready(const QVariantList &espaces);
    void noSpaces();
    void saved();
    void failed(const QString &text);

  private:
    bool m_busy = false;
    SaisieUnique m_saisie{this};
};

// Releasing or refunding held deposits. Money moves once: while a call runs
// for a deposit, further taps on it send nothing.
class APP_EXPORT DepositActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList running READ running NOTIFY runningChanged)
  public:
    explicit DepositActions(QObject *parent = nullptr) : QObject(parent) {}
    QStringList running() const { return QStringList(m_running.begin(), m_running.end()); }
    // `kind` is "release" or "refund".
    Q_INVOKABLE void run(const QString &id, const QString &kind);
    Q_INVOKABLE bool isRunning(const QString &id) const { return m_running.contains(id); }
    void finish(const QString &id, const QString &kind, const QString &failure);

  signals:
    void runningChanged();
    void done(const QString &snack);
    void failed(const QString &text);

  private:
    QSet<QString> m_running;
};
