/*
 * Resolves the data folder afresh on each call, creates missing parents too, and returns an
 * absolute path.
 */
#include "data_directory.h"

#include <QDir>
#include <QStandardPaths>

QString dataDirectory() {
    QString path = qEnvironmentVariable("ZELKA_DATA_DIR");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir dir(path);
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}
