/*
 * Plays the file dialog from fields a test sets, settling the reply by the names "finish" and
 * "fail", and writes the image files a test can offer as the choice.
 */
#include "fake_file_selector.h"

#include "core/platform/plugin_registry.h"

#include <QImage>
#include <QTemporaryDir>

FakeFileSelector *FakeFileSelector::install() {
    auto *fake = new FakeFileSelector;
    PluginRegistry::instance().registerPlugin(QStringLiteral("file_selector"), fake);
    return fake;
}

void FakeFileSelector::handle(const QString &method, const QVariantMap &args, QObject *reply) {
    // Recorded before the method is checked, so refused and failing calls count too.
    calls.append(args);
    if (method != QLatin1String("openFiles"))
        QMetaObject::invokeMethod(reply, "fail", Q_ARG(QString, QStringLiteral("not_implemented")),
                                  Q_ARG(QString, method));
    else if (!failureCode.isEmpty())
        QMetaObject::invokeMethod(reply, "fail", Q_ARG(QString, failureCode),
                                  Q_ARG(QString, QStringLiteral("Sélection de fichiers indisponible")));
    else
        QMetaObject::invokeMethod(reply, "finish", Q_ARG(QVariant, QVariant(chosen)));
}

QStringList writeImages(const QTemporaryDir &dir, const QStringList &names, QColor fill) {
    QStringList paths;
    for (const QString &name : names) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(fill);
        const QString path = dir.filePath(name);
        // The suffix test is case-sensitive: "a.png" is written as PNG, "a.PNG" as JPEG.
        image.save(path, name.endsWith(QLatin1String(".png")) ? "PNG" : "JPG");
        paths.append(path);
    }
    return paths;
}
