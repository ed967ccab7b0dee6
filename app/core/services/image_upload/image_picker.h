#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "app_export.h"

// Lets the user choose pictures through the host's file dialog (the
// "file_selector" plug-in). Failures of the plug-in (PluginError) are
// passed on unchanged.
class APP_EXPORT ImagePicker {
  public:
    // At most `maxCount` paths, in the order chosen; empty when cancelled.
    QCoro::Task<QStringList> pickFiles(int maxCount) const;

    // The dialog's filter: only formats this build can decode, so a chosen
    // file can always be re-encoded.
    static QStringList nameFilters();

    static constexpr const char *kChannel = "file_selector";
};
