#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QVariantMap>

// A host plug-in stand-in for any channel: answers each method with a set
// value or error code, records every call, and emits events on demand.
//
//   auto *push = ScriptedPlugin::install("firebase_messaging");
//   push->answers["getToken"] = "tok-1";
//   push->emitEvent("message", message);
class ScriptedPlugin : public QObject {
    Q_OBJECT
  public:
    static ScriptedPlugin *install(const QString &channel);
    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply);

    QHash<QString, QVariant> answers; // method → result (missing: null result)
    QHash<QString, QString> failures; // method → error code
    QList<QPair<QString, QVariantMap>> calls;

    QList<QVariantMap> callsOf(const QString &method) const;
    void emitEvent(const QString &name, const QVariant &payload) { emit event(name, payload); }

  signals:
    void event(const QString &name, const QVariant &payload);
};
