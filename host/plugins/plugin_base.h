#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Common shape of every native plug-in the host hands to the application.
//
// The application calls handle() with a method name, its arguments and a reply
// object; the plug-in answers exactly once through the reply's finish() or
// fail() slot, either before handle() returns or later. Neither side shares a
// header with the other: the contract is the method names and these slots.
class PluginBase : public QObject {
    Q_OBJECT

  public:
    explicit PluginBase(QObject *parent = nullptr);

    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);

    // Reply helpers; a null reply is ignored so a caller that does not care
    // about the answer cannot crash the plug-in.
    static void finish(QObject *reply, const QVariant &result);
    static void fail(QObject *reply, const QString &code, const QString &message);

  signals:
    void event(const QString &name, const QVariant &payload);

  protected:
    using Handler = std::function<void(const QVariantMap &args, QObject *reply)>;

    void addMethod(const QString &name, Handler handler);

    template <typename Plugin>
    void addMethod(const QString &name, void (Plugin::*member)(const QVariantMap &, QObject *)) {
        auto *self = static_cast<Plugin *>(this);
        addMethod(name,
                  [self, member](const QVariantMap &args, QObject *reply) { (self->*member)(args, reply); });
    }

    // Called for a method missing from the dispatch table.
    virtual void handleUnknown(const QString &method, const QVariantMap &args, QObject *reply);

  private:
    QHash<QString, Handler> m_methods;
};
