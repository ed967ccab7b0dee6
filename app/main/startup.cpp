#include "startup.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "core/ui/uikit.h"
#include "features/notifications/data/push_service.h"
#include "features/pos/data/pos_sessions.h"

void qml_register_types_Zelka_App();

namespace {
const QUrl kRootUrl(QStringLiteral("qrc:/qt/qml/Zelka/App/main/ZelkaVovadApp.qml"));

QCoro::Task<void> replayQueue(ProviderContainer *container) {
    try {
        co_await container->notifier<OfflineQueue>()->synchroniser();
    } catch (...) {
        // The pending-sync bar still shows what is left.
    }
}
} // namespace

void Startup::installSessionExpiredHook() {
    ApiClient::setSessionExpiredCallback([] {
        PosSessions::instance()->vider();
        Navigator::instance()->replaceAll(QStringLiteral("LoginScreen"),
                                          {{QStringLiteral("notice"), Startup::kSessionExpiredNotice}});
    });
}

ProviderContainer *Startup::createContainer() {
    auto *container = new ProviderContainer(QCoreApplication::instance());
    ProviderContainer::setCurrent(container);
    installShellServices(container);
    return container;
}

QCoro::Task<void> Startup::run(QQuickView *view) {
    // 1. The engine's bindings: the app's QML types (once per process).
    static bool registered = false;
    if (!registered) {
        qml_register_types_Zelka_App();
        registered = true;
    }
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // 2. Date formatting data: Qt carries every locale's data built in.
    // 3. The session-expired hook.
    installSessionExpiredHook();
    // The account whose records the device shows (before anything reads them).
    co_await Session::restore();
    // 4. Open register sessions, without waiting.
    PosSessions::instance()->load();
    // 5. Orientation: a desktop window has none to lock.
    // 6. The provider container.
    ProviderContainer *container = createContainer();
    // 7. Push start-up and 8. the first replay, without waiting.
    PushService::init(container);
    replayQueue(container);
    // 9. The app root.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    registerUiKit(view->engine());
    view->setSource(kRootUrl);
}
