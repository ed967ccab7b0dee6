#pragma once

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// In-memory stand-ins for the host's secret store and connectivity monitor,
// registered in the plug-in registry the way the host registers the real ones.

class FakeSecureStorage : public QObject {
    Q_OBJECT
  public:
    enum class Mode { Normal, NoBackend, Failing, Never };
    static FakeSecureStorage *install(Mode mode = Mode::Normal);
    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);

    Mode mode = Mode::Normal;
    QHash<QString, QString> values;
    // The next write of each of these keys fails, once.
    QSet<QString> failOnce;
    int calls = 0;

  signals:
    void event(const QString &name, const QVariant &payload);
};

class FakeConnectivity : public QObject {
    Q_OBJECT
  public:
    static FakeConnectivity *install(QStringList types = {QStringLiteral("wifi")});
    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);
    // Changes the reported types and tells the app, as the monitor would.
    void setTypes(const QStringList &types);
    QStringList types;

  signals:
    void event(const QString &name, const QVariant &payload);
};

class ProviderContainer;

// The shell a data test runs in: in-memory preferences and secret store, an
// online network, and a fresh provider container made current with the
// shell's services installed.
std::unique_ptr<ProviderContainer> installTestShell();
