/*
 * Looks each call up by name in a table filled through addMethod, and answers by invoking the
 * reply's slots by name, so the reply's type need not be known here.
 */
#include "plugin_base.h"

#include <QMetaObject>

PluginBase::PluginBase(QObject *parent) : QObject(parent) {}

void PluginBase::handle(const QString &method, const QVariantMap &args, QObject *reply) {
    const auto handler = m_methods.constFind(method);
    if (handler == m_methods.constEnd()) {
        handleUnknown(method, args, reply);
        return;
    }
    (*handler)(args, reply);
}

void PluginBase::finish(QObject *reply, const QVariant &result) {
    if (reply)
        QMetaObject::invokeMethod(reply, "finish", Q_ARG(QVariant, result));
}

void PluginBase::fail(QObject *reply, const QString &code, const QString &message) {
    if (reply)
        QMetaObject::invokeMethod(reply, "fail", Q_ARG(QString, code), Q_ARG(QString, message));
}

void PluginBase::addMethod(const QString &name, Handler handler) {
    // Adding a name again replaces its earlier handler.
    m_methods.insert(name, std::move(handler));
}

// An override takes over the duty to answer the reply.
void PluginBase::handleUnknown(const QString &method, const QVariantMap &, QObject *reply) {
    fail(reply, QStringLiteral("not_implemented"),
         QStringLiteral("Méthode inconnue pour ce module : %1").arg(method));
}
