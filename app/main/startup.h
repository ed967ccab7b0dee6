#pragma once

#include <QCoro/QCoroTask>

#include "app_export.h"

class QQuickView;
class ProviderContainer;

// The application's start, step by step: the session-expired hook, the
// restored register sessions, the provider container, push start-up, the
// first replay of the offline queue, then the app root.
class APP_EXPORT Startup {
  public:
    static void installSessionExpiredHook();
    static ProviderContainer *createContainer();
    static QCoro::Task<void> run(QQuickView *view);
};
