/*
 * Runs one plug-in call to its answer: the call is made directly, the reply's slots record the
 * outcome, and the event loop is spun only if no answer came during the call itself.
 */
#include "plugin_call.h"

#include <QMetaObject>
#include <QTest>

#include "deadline.h"

void RecordingReply::finish(const QVariant &result) {
    answer.answered = true;
    answer.ok = true;
    answer.value = result;
    ++answer.answerCount;
}

void RecordingReply::fail(const QString &code, const QString &message) {
    answer.answered = true;
    answer.ok = false;
    answer.code = code;
    answer.message = message;
    ++answer.answerCount;
}

PluginAnswer callPlugin(QObject *plugin, const QString &method, const QVariantMap &args) {
    RecordingReply reply;
    const bool invoked =
        QMetaObject::invokeMethod(plugin, "handle", Qt::DirectConnection, Q_ARG(QString, method),
                                  Q_ARG(QVariantMap, args), Q_ARG(QObject *, &reply));
    // After a failed invoke or a timeout, answered is still false.
    if (invoked && !reply.answer.answered)
        static_cast<void>(QTest::qWaitFor([&reply] { return reply.answer.answered; }, deadline(20000)));
    return reply.answer;
}
