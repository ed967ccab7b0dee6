#include "startup.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <functional>
#include <memory>
#include <utility>

#include "core/api/api_client.h"
#include "core/navigation/navigator.h"
#include "core/offline/offline_queue.h"
#include "core/providers/provider_container.h"
#include "core/services/documents/document_fonts.h"
#include "core/session/impersonation.h"
#include "core/session/session.h"
#include "core/session/sign_outs.h"
#include "core/shell.h"
#include "core/ui/uikit.h"
#include "features/notifications/data/push_service.h"
#include "features/pos/data/pos_sessions.h"

void qml_register_types_Zelka_App();

namespace {
const QUrl kRootUrl(QStringLiteral("qrc:/qt/qml/Zelka/App/main/ZelkaVovadApp.qml"));

// Past this, a window that has not drawn (hidden, minimised) stops holding
// the background start back.
constexpr int kLongestWaitForFirstFrameMs = 2000;

QCoro::Task<void> replayQueue(ProviderContainer *container) {
    try {
        co_await container->notifier<OfflineQueue>()->synchroniser();
    } catch (...) {
        // The pending-sync bar still shows what is left.
    }
}
// Runs once, after the window's first frame or the longest wait, whichever
// comes first.
void afterFirstFrame(QQuickView *view, QObject *context, std::function<void()> step) {
    auto pending = std::make_shared<std::function<void()>>(std::move(step));
    auto runOnce = [pending] {
        if (*pending)
            std::exchange(*pending, nullptr)();
    };
    // frameSwapped may come from the render thread: run on ours.
    QObject::connect(view, &QQuickWindow::frameSwapped, context, runOnce,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(kLongestWaitForFirstFrameMs, context, runOnce);
}
} // namespace

void Startup::installSessionExpiredHook() {
    ApiClient::setSessionExpiredCallback([] {
        // The registers close; their open orders stay with the account.
        PosSessions::instance()->fermerTout();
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
    // The app root's types load on the engine's own thread while the steps
    // below run here (the first of them opens the device's store); the root
    // is created once both are done.
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    registerUiKit(view->engine());
    auto *root = new QQmlComponent(view->engine(), kRootUrl, QQmlComponent::Asynchronous, view);
    // 2. Date formatting data: Qt carries every locale's data built in.
    // 3. The session-expired hook.
    installSessionExpiredHook();
    // The account whose records the device shows (before anything reads them).
    co_await Session::restore();
    // 4. Open register sessions, without waiting (a sign-in later loads its
    // own account's).
    PosSessions::instance()->load();
    // 5. Orientation: a desktop window has none to lock.
    // 6. The provider container.
    ProviderContainer *container = createContainer();
    // 7. Push start-up and 8. the first replay, without waiting. Neither
    // shows anything on the first screen, and their keychain read and first
    // TLS request cost tens of milliseconds: they start once it has drawn.
    // The documents' faces are registered then too, before any document.
    afterFirstFrame(view, container, [container] {
        // A view of another user that was running when the app stopped
        // shows its bar again, so the administrator can leave it.
        if (Session::hasAccount())
            container->notifier<ImpersonationNotifier>()->restore();
        PushService::init(container);
        replayQueue(container);
        container->notifier<SignOuts>()->sendKept();
        DocumentFonts::registerAtStart();
    });
    // 9. The app root.
    if (root->isLoading())
        co_await qCoro(root, &QQmlComponent::statusChanged);
    view->setContent(kRootUrl, root, root->isReady() ? root->create() : nullptr);
}
