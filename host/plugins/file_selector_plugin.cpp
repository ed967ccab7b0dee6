/*
 * Turns an openFiles call into a coroutine that waits for the dialog program and then answers the
 * reply, so the caller is not blocked while the user chooses.
 */
#include "file_selector_plugin.h"

#include <QPointer>

#include "dialog_program.h"

namespace {
// Answers once the dialog program has; the reply may be gone by then.
QCoro::Task<void> chooseFiles(QString title, QStringList filters, bool multiple, QPointer<QObject> reply) {
    const DialogProgram::Chosen chosen = co_await DialogProgram::openFiles(title, filters, multiple);
    if (!reply)
        co_return;
    if (!chosen.error.isEmpty())
        PluginBase::fail(reply, QStringLiteral("unavailable"), chosen.error);
    else
        PluginBase::finish(reply, chosen.paths);
}
} // namespace

FileSelectorPlugin::FileSelectorPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("openFiles"), &FileSelectorPlugin::openFiles);
}

void FileSelectorPlugin::openFiles(const QVariantMap &args, QObject *reply) {
    // The coroutine takes its parameters by value: its frame keeps its own copies after this
    // method has returned and args is gone.
    chooseFiles(args.value(QStringLiteral("title")).toString(), args.value(QStringLiteral("filters")).toStringList(),
                args.value(QStringLiteral("multiple")).toBool(), QPointer<QObject>(reply));
}
