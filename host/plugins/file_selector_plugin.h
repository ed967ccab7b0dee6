#pragma once

#include "plugin_base.h"

// "file_selector" channel: openFiles {title, filters, multiple} -> chosen
// paths, empty when the user cancels. The dialog is shown by the dialog
// program (zelka-dialogs); "unavailable" when it cannot be.
class FileSelectorPlugin : public PluginBase {
    Q_OBJECT

  public:
    explicit FileSelectorPlugin(QObject *parent = nullptr);

  private:
    void openFiles(const QVariantMap &args, QObject *reply);
};
