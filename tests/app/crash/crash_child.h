#pragma once

// The start every child process that a crash test kills shares: the real
// on-disk preferences store, the app pointed at the test's back end, an
// offline network and the test's session. Its arguments are
//   <database> <api base> <access> <refresh> <account> <count>
//
//     CrashChild child;
//     if (!child.start(app.arguments()))
//         return 64;
#include <QDateTime>
#include <QStringList>

#include "await.h"
#include "core/api/api_config.h"
#include "core/platform/plugin_registry.h"
#include "core/providers/provider_container.h"
#include "core/session/session.h"
#include "core/shell.h"
#include "fake_plugins.h"
#include "plugins/shared_preferences_plugin.h"

struct CrashChild {
    ProviderContainer container;
    FakeConnectivity *network = nullptr;
    // How many writes, orders… the child makes, from its last argument.
    int count = 0;

    bool start(const QStringList &args) {
        if (args.size() != 7)
            return false;
        ApiConfig::setBaseUrl(args.at(2));
        PluginRegistry::instance().registerPlugin(QStringLiteral("shared_preferences"),
                                                  new SharedPreferencesPlugin(args.at(1)));
        FakeSecureStorage::install();
        network = FakeConnectivity::install({QStringLiteral("none")});
        ProviderContainer::setCurrent(&container);
        installShellServices(&container);
        await(Session::begin(args.at(3), args.at(4), args.at(5)), 30000);
        count = args.at(6).toInt();
        return true;
    }
};
