#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include "app_export.h"

class ProviderContainer;

// Push messaging. The desktop's own delivery comes later; for now start-up
// asks the push plug-in to initialise and carries on whatever it answers.
class APP_EXPORT PushService {
  public:
    static QCoro::Task<void> init(ProviderContainer *container);
    // Registers the device for push messages; never fails.
    static QCoro::Task<void> registerTokenNow();
};
