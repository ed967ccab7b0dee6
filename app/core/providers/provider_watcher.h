#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>

#include "app_export.h"
#include "provider_container.h"

// QML's way to watch a provider by name:
//   ProviderWatcher { id: flags; provider: "featuresProvider" }
//   ... flags.loading, flags.value, flags.error, flags.refresh()
//
// Nothing is watched before the declaration is complete: `provider` and
// `arg` are set one after the other, and a load started in between would
// go out with no argument (a request for an empty id).
class APP_EXPORT ProviderWatcher : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(QVariant arg READ arg WRITE setArg NOTIFY providerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY stateChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
  public:
    explicit ProviderWatcher(QObject *parent = nullptr);
    QString provider() const { return m_provider; }
    void setProvider(const QString &name);
    QVariant arg() const { return m_arg; }
    void setArg(const QVariant &arg);
    bool loading() const { return entry() ? entry()->loading() : true; }
    bool hasValue() const { return entry() && entry()->hasValue(); }
    QVariant value() const { return entry() ? entry()->value() : QVariant(); }
    bool hasError() const { return entry() && entry()->hasError(); }
    QString error() const { return entry() ? entry()->error() : QString(); }
    Q_INVOKABLE void refresh();

    void classBegin() override { m_declaring = true; }
    void componentComplete() override;

  signals:
    void providerChanged();
    void stateChanged();

  private:
    ProviderEntry *entry() const { return m_watch ? m_watch->entry() : nullptr; }
    void rewatch();
    QString m_provider;
    QVariant m_arg;
    QPointer<ProviderWatch> m_watch;
    bool m_declaring = false;
};
