#include "file_selector_plugin.h"

#include <QApplication>
#include <QFileDialog>

FileSelectorPlugin::FileSelectorPlugin(QObject *parent) : PluginBase(parent) {
    addMethod(QStringLiteral("openFiles"), &FileSelectorPlugin::openFiles);
}

void FileSelectorPlugin::openFiles(const QVariantMap &args, QObject *reply) {
    // File dialogs are widgets; a process without QApplication cannot show one.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        fail(reply, QStringLiteral("unavailable"), QStringLiteral("Sélection de fichiers indisponible"));
        return;
    }
    const QString title = args.value(QStringLiteral("title")).toString();
    const QString filters = args.value(QStringLiteral("filters")).toStringList().join(QStringLiteral(";;"));
    QStringList chosen;
    if (args.value(QStringLiteral("multiple")).toBool()) {
        chosen = QFileDialog::getOpenFileNames(nullptr, title, QString(), filters);
    } else {
        const QString path = QFileDialog::getOpenFileName(nullptr, title, QString(), filters);
        if (!path.isEmpty())
            chosen.append(path);
    }
    finish(reply, chosen);
}
