// The two doors the host uses after loading this library by name.
#include <QDebug>
#include <QQuickView>

#include <QCoro/QCoroTask>

#include "core/platform/plugin_registry.h"
#include "main/startup.h"

extern "C" {

Q_DECL_EXPORT void zelka_register_plugin(const char *name, QObject *plugin) {
    PluginRegistry::instance().registerPlugin(QString::fromUtf8(name), plugin);
}

Q_DECL_EXPORT int zelka_app_start(QQuickView *view) {
    if (!view) {
        qCritical("Aucune fenêtre principale fournie à l'application.");
        return 1;
    }
    // The root loads while the start's other steps run; the host shows the
    // window once it stands.
    QCoro::waitFor(Startup::run(view));
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qCritical().noquote() << error.toString();
        return 1;
    }
    return 0;
}
}
