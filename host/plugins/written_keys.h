#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>

// Under the tests, every key a preferences store writes is added to the file
// that ZELKA_WRITTEN_KEYS names, one key a line (each once per process,
// appended in one write so that processes sharing the file never mix their
// lines), so a check after them finds any key whose lifetime nobody
// declared. Without the variable, nothing is noted. The store's own thread
// only.
inline void noteWrittenKey(const QString &key) {
    static const QString path = qEnvironmentVariable("ZELKA_WRITTEN_KEYS");
    if (path.isEmpty())
        return;
    static QSet<QString> noted;
    if (noted.contains(key))
        return;
    noted.insert(key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(key.toUtf8() + '\n');
}
