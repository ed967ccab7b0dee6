#pragma once

#include <QString>
#include <QUrl>

#include "app_export.h"

// Where pictures are uploaded: the image service's address, the account
// ("cloud") every upload goes to and the unsigned upload preset. Each is a
// setting: an environment variable (ZELKA_IMAGE_SERVICE_URL,
// ZELKA_IMAGE_CLOUD, ZELKA_IMAGE_PRESET) or a setter (tests, development
// runner) overrides the built-in value.
class APP_EXPORT ImageServiceConfig {
  public:
    static constexpr const char *kBuiltInServiceUrl = "https://api.cloudinary.com";
    static constexpr const char *kBuiltInCloudName = "zelka-ridad";
    static constexpr const char *kBuiltInUploadPreset = "zelka_menu";

    static QString serviceUrl();
    static QString cloudName();
    static QString uploadPreset();
    static void setServiceUrl(const QString &url);
    static void setCloudName(const QString &name);
    static void setUploadPreset(const QString &preset);

    // "<service>/v1_1/<cloud>/image/upload".
    static QUrl uploadUrl();

    // Pictures of people and shops are private until the owner publishes
    // them: they travel only over https, or to a loopback address while
    // developing against the local back end.
    static bool isSafe(const QUrl &url);
};
