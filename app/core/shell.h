#pragma once

#include <QObject>
#include <QQmlEngine>

#include "app_export.h"

class ApiClient;
class Connectivity;
class OfflineQueue;
class ImpersonationNotifier;
class ProviderContainer;

// Creates the shell's state holders in a container and wires them together
// (the queue sends through the shared client and asks the shared monitor).
APP_EXPORT void installShellServices(ProviderContainer *container);

// QML's door to the shell's state holders of the running container. The
// container owns them (their parent) and outlives the engine; read through
// properties, they never pass to JavaScript's ownership.
class APP_EXPORT Shell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *connectivity READ connectivity CONSTANT)
    Q_PROPERTY(QObject *offlineQueue READ offlineQueue CONSTANT)
    // The writes the back end refused, whichever part of the app keeps them.
    Q_PROPERTY(QObject *refusedWrites READ refusedWrites CONSTANT)
    Q_PROPERTY(QObject *impersonation READ impersonation CONSTANT)
    Q_PROPERTY(QObject *themeMode READ themeMode CONSTANT)
  public:
    static Shell *create(QQmlEngine *, QJSEngine *);
    static Shell *instance();

    QObject *connectivity() const;
    QObject *offlineQueue() const;
    QObject *refusedWrites() const;
    QObject *impersonation() const;
    QObject *themeMode() const;

    // The app's one snack bar, shown by the root.
    Q_INVOKABLE void showSnack(const QString &text, int durationMs = 4000, bool isError = false);
    // The same in a status colour: "success", "warning", "error", "info" or
    // "muted"; any other tone reads as a plain snack bar.
    Q_INVOKABLE void showSnackTone(const QString &text, const QString &tone, int durationMs = 4000);

  signals:
    // `tone` is empty for a plain message; `isError` says whether it is "error".
    void snackRequested(const QString &text, int durationMs, bool isError, const QString &tone);

  private:
    explicit Shell(QObject *parent = nullptr);
};
