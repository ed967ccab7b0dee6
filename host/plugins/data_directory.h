#pragma once

#include <QString>

// Folder holding everything the host keeps on disk (preferences, databases).
// ZELKA_DATA_DIR overrides the platform location so tests and portable
// installs can point it elsewhere. The folder is created when missing.
QString dataDirectory();
