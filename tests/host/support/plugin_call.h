#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "deadline.h"

// What a plug-in answered to one call.
struct PluginAnswer {
    bool answered = false;
    bool ok = false;
    QVariant value;
    QString code;
    QString message;
    int answerCount = 0;
};

// Stands for the application's reply object: the two slots plug-ins call.
class RecordingReply : public QObject {
    Q_OBJECT

  public:
    PluginAnswer answer;

  public slots:
    void finish(const QVariant &result);
    void fail(const QString &code, const QString &message);
};

// Calls plugin->handle() through the meta-object, as the application does,
// and waits for the answer (asynchronous plug-ins answer from the event loop).
PluginAnswer callPlugin(QObject *plugin, const QString &method, const QVariantMap &args = {});
