#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include "app_export.h"

// The global navigator (navigatorKey): services open screens through it
// without a screen of their own at hand. The app root attaches its stack;
// until then every request is ignored.
class APP_EXPORT Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
  public:
    static Navigator *instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    bool attached() const { return m_attached; }
    void setAttached(bool attached);

    // The QML file of a screen known by its class name.
    static QUrl urlFor(const QString &screen);
    // Features add their screens: the screen's class name and its QML file,
    // relative to app/ ("features/dashboard/presentation/DashboardScreen.qml").
    // Returns true so it can initialise a static in the feature's code:
    //   static const bool registered = Navigator::registerScreen(...);
    static bool registerScreen(const QString &screen, const QString &file);
    // Whether this version has the screen; others show as a placeholder.
    Q_INVOKABLE bool hasScreen(const QString &screen) const;
    // As text: the stack takes a page's address only as a string.
    Q_INVOKABLE QString screenUrl(const QString &screen) const { return urlFor(screen).toString(); }

    // An object among `properties` stays its owner's (the opening screen,
    // a service): the page holds it in a typed property, which turns null
    // when the owner frees it, and C++ that keeps it holds a QPointer.
    Q_INVOKABLE void push(const QString &screen, const QVariantMap &properties = {});
    Q_INVOKABLE void replace(const QString &screen, const QVariantMap &properties = {});
    // Pushes the screen and removes every route below it.
    Q_INVOKABLE void replaceAll(const QString &screen, const QVariantMap &properties = {});
    Q_INVOKABLE void pop();
    // Closes the page opened with `held` among its properties (a service's
    // own page, answered from elsewhere), wherever it stands: on top it goes
    // as by pop; under pages opened since, it stays out of sight and every
    // way back passes it, so it goes with the page over it.
    Q_INVOKABLE void close(QObject *held);

    // For the stack that answers the requests: whether `page` holds `held`
    // in one of its properties; a page closed under others; and the page a
    // way back from the top one lands on (the one under it, passing the
    // closed ones).
    Q_INVOKABLE static bool holds(QObject *page, QObject *held);
    Q_INVOKABLE void passOver(QObject *page);
    Q_INVOKABLE QObject *pageBelow(QObject *stack) const;

    // Whether the user may leave `formulaire` (a page, a sheet) by a way
    // back: its arrow or close button, Escape, Alt+Left, the mouse's back
    // button, a tap beside a sheet. Not while it says it is `saving`: the
    // form that will tell the outcome of its save stays until the answer
    // came, so the outcome is never lost and the save never made again
    // from a form opened anew meanwhile. Refused, the user is told why.
    Q_INVOKABLE bool retourPermis(QObject *formulaire);
    // What the user is told then.
    static QString retourRefuse();

    QString lastRequest() const { return m_lastRequest; }

  signals:
    void attachedChanged();
    void pushRequested(const QString &url, const QVariantMap &properties);
    void replaceRequested(const QString &url, const QVariantMap &properties);
    void replaceAllRequested(const QString &url, const QVariantMap &properties);
    void popRequested();
    void closeRequested(QObject *held);

  private:
    explicit Navigator(QObject *parent = nullptr) : QObject(parent) {}
    QVariantMap propertiesFor(const QString &screen, const QVariantMap &properties) const;
    bool m_attached = false;
    QString m_lastRequest;
    QList<QPointer<QObject>> m_passedOver;
};
