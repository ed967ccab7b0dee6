#include "generated_plugin_registrant.h"

#include "plugins/connectivity_plugin.h"
#include "plugins/data_directory.h"
#include "plugins/file_selector_plugin.h"
#include "plugins/firebase_core_plugin.h"
#include "plugins/firebase_messaging_plugin.h"
#include "plugins/local_notifications_plugin.h"
#include "plugins/package_info_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/shared_preferences_plugin.h"
#include "plugins/sqflite_plugin.h"
#include "plugins/unavailable_plugin.h"
#include "plugins/url_launcher_plugin.h"

#include <QDir>

namespace {

QObject *unavailable(const char *message) {
    return new UnavailablePlugin(QString::fromUtf8(message));
}

} // namespace

// The order is part of the contract with the application, which may rely on
// earlier channels while later ones register.
void RegisterGeneratedPlugins(const PluginRegistrar &registrar) {
    const QString data = dataDirectory();
    auto *messaging = new FirebaseMessagingPlugin(data);
    auto *notifications = new LocalNotificationsPlugin;
    // Clicking a desktop notification that stood for a push message opens
    // that message, as tapping a push notification does on a phone.
    QObject::connect(notifications, &LocalNotificationsPlugin::messageOpened, messaging,
                     &FirebaseMessagingPlugin::openedFromNotification);
    registrar("connectivity", new ConnectivityPlugin);
    registrar("file_selector", new FileSelectorPlugin);
    registrar("firebase_core", new FirebaseCorePlugin);
    registrar("firebase_messaging", messaging);
    registrar("local_notifications", notifications);
    registrar("secure_storage", new SecureStoragePlugin);
    registrar("barcode_scan", unavailable("Lecture de codes-barres indisponible pour le moment"));
    registrar("package_info", new PackageInfoPlugin);
    registrar("printing", unavailable("Impression indisponible pour le moment"));
    registrar("share", unavailable("Partage indisponible pour le moment"));
    registrar("shared_preferences",
              new SharedPreferencesPlugin(QDir(data).filePath(QStringLiteral("preferences.sqlite")),
                                          SharedPreferencesPlugin::Opening::OnFirstCall));
    registrar("sqflite", new SqflitePlugin(data));
    registrar("url_launcher", new UrlLauncherPlugin);
}
