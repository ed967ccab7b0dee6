/*
 * Carries calls and events between the app and the plug-in objects held in PluginRegistry.
 * invokePlugin looks a plug-in up by channel, calls its handle method by name with a PluginReply,
 * and waits until finish or fail has stored the outcome there. listenPlugin covers the other
 * direction and passes a plug-in's events on to a handler through a PluginEventRelay.
 */
#include "plugin_channel.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include "plugin_registry.h"

PluginError::PluginError(QString channel_, QString code_, QString message_)
    : std::runtime_error((channel_ + QStringLiteral(": ") + message_).toStdString()),
      channel(std::move(channel_)), code(std::move(code_)), message(std::move(message_)) {}

void PluginReply::finish(const QVariant &result) {
    if (m_finished)
        return;
    // The outcome is stored before finished is emitted, because the waiting coroutine reads it as
    // soon as it resumes.
    m_finished = true;
    m_result = result;
    emit finished();
}

void PluginReply::fail(const QString &code, const QString &message) {
    if (m_finished)
        return;
    m_finished = true;
    // failed() tests for a non-empty code, so a failure without one gets "error"; left empty, it
    // would read as a success.
    m_code = code.isEmpty() ? QStringLiteral("error") : code;
    m_message = message;
    emit finished();
}

QCoro::Task<QVariant> invokePlugin(QString channel, QString method, QVariantMap args) {
    QObject *plugin = PluginRegistry::instance().plugin(channel);
    if (!plugin)
        throw PluginError(channel, QStringLiteral("unavailable"),
                          QStringLiteral("Fonction indisponible sur ce poste (%1)").arg(channel));

    // The reply lives until we have read it, even if the plug-in goes away.
    std::unique_ptr<PluginReply> reply = std::make_unique<PluginReply>();
    // The handler runs inside this call, so the reply may already be finished on return.
    const bool called =
        QMetaObject::invokeMethod(plugin, "handle", Qt::DirectConnection, Q_ARG(QString, method),
                                  Q_ARG(QVariantMap, args), Q_ARG(QObject *, reply.get()));
    if (!called)
        throw PluginError(channel, QStringLiteral("not_implemented"),
                          QStringLiteral("Le module %1 ne répond pas").arg(channel));
    // An early answer has already emitted finished, and waiting for the signal then would hang.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &PluginReply::finished);
    if (reply->failed())
        throw PluginError(channel, reply->code(), reply->message());
    co_return reply->result();
}

bool listenPlugin(const QString &channel, QObject *receiver,
                  std::function<void(const QString &, const QVariant &)> handler) {
    QObject *plugin = PluginRegistry::instance().plugin(channel);
    // indexOfSignal gives -1 when the plug-in's class declares no such signal.
    if (!plugin || plugin->metaObject()->indexOfSignal("event(QString,QVariant)") < 0)
        return false;
    // Connected by signature: the plug-in's class is the host's, unknown here.
    auto *relay = new PluginEventRelay(std::move(handler), receiver);
    // The relay is a child of receiver, so the subscription ends when receiver is destroyed.
    QObject::connect(plugin, SIGNAL(event(QString, QVariant)), relay, SLOT(relay(QString, QVariant)));
    return true;
}
