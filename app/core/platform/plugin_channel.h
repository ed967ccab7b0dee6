#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <stdexcept>

#include <QCoro/QCoroTask>

#include "app_export.h"

// A plug-in answered with an error, or no plug-in serves the channel.
// `code` is the plug-in's machine word ("unavailable", "no_backend", ...),
// the message is French and may be shown as it is.
class APP_EXPORT PluginError : public std::runtime_error {
  public:
    PluginError(QString channel, QString code, QString message);
    QString channel;
    QString code;
    QString message;
};

// The object a plug-in answers through: exactly one of finish/fail, once,
// synchronously inside its handler or later.
class APP_EXPORT PluginReply : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    bool isFinished() const { return m_finished; }
    bool failed() const { return !m_code.isEmpty(); }
    QVariant result() const { return m_result; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }

  public slots:
    void finish(const QVariant &result);
    void fail(const QString &code, const QString &message);

  signals:
    void finished();

  private:
    bool m_finished = false;
    QVariant m_result;
    QString m_code;
    QString m_message;
};

// Calls one method on a named channel and waits for its answer.
// Throws PluginError when the channel is missing or the plug-in fails.
APP_EXPORT QCoro::Task<QVariant> invokePlugin(QString channel, QString method, QVariantMap args = {});

// Forwards a plug-in's events to a handler; lives as long as its parent.
class APP_EXPORT PluginEventRelay : public QObject {
    Q_OBJECT
  public:
    PluginEventRelay(std::function<void(const QString &, const QVariant &)> handler, QObject *parent)
        : QObject(parent), m_handler(std::move(handler)) {}
  public slots:
    void relay(const QString &name, const QVariant &payload) { m_handler(name, payload); }

  private:
    std::function<void(const QString &, const QVariant &)> m_handler;
};

// Subscribes to a channel's events ("changed", "message", ...). Returns
// false when no plug-in serves the channel.
APP_EXPORT bool listenPlugin(const QString &channel, QObject *receiver,
                             std::function<void(const QString &, const QVariant &)> handler);
