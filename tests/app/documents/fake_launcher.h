/*
 * Takes the place of the "url_launcher" plugin in the registry, notes each call it receives and
 * completes the reply with the outcome chosen at install. A test installs it first, then reads the
 * calls back through the returned pointer.
 */
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "core/platform/plugin_channel.h"
#include "core/platform/plugin_registry.h"

// The host's "url_launcher" as the app sees it: records what it was asked
// to open and answers as told.
class FakeLauncher : public QObject {
    Q_OBJECT
  public:
    enum class Answer { Opened, NothingOpened, Fails };
    static FakeLauncher *install(Answer answer) {
        auto *launcher = new FakeLauncher;
        launcher->answer = answer;
        PluginRegistry::instance().registerPlugin(QStringLiteral("url_launcher"), launcher);
        return launcher;
    }
    Q_INVOKABLE void handle(const QString &method, const QVariantMap &args, QObject *reply) {
        // Noted before the answer is chosen, so refused calls are listed too; one without "url"
        // leaves the method and a trailing space.
        opened.append(method + u' ' + args.value(QStringLiteral("url")).toString());
        auto *pluginReply = qobject_cast<PluginReply *>(reply);
        if (answer == Answer::Fails)
            pluginReply->fail(QStringLiteral("refused"), QStringLiteral("Adresse non autorisée"));
        else
            pluginReply->finish(answer == Answer::Opened);
    }
    Answer answer = Answer::Opened;
    QStringList opened;
};
