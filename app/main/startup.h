#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include "app_export.h"

class QQuickView;
class ProviderContainer;

// The application's start, step by step: the session-expired hook, the
// restored register sessions, the provider container, push start-up, the
// first replay of the offline queue, then the app root.
class APP_EXPORT Startup {
  public:
    // What the sign-in screen says after the back end refused to renew the session.
    static inline const QString kSessionExpiredNotice =
        QStringLiteral("Votre session a expiré. Veuillez vous reconnecter.");
    static void installSessionExpiredHook();
    static ProviderContainer *createContainer();
    static QCoro::Task<void> run(QQuickView *view);
};
