#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app_export.h"

// The private folder where generated documents wait before they are shared,
// opened or printed: a fresh folder under the app's cache, readable by this
// user only, removed with everything in it when the program ends.
class APP_EXPORT DocumentFolder {
  public:
    static DocumentFolder &instance();

    // The folder's absolute path; created on first use. Throws DocumentError
    // when it cannot be created.
    QString path();

    // Writes `bytes` under a sanitised form of `name` (replacing a file of
    // the same name) and returns the file's absolute path. Throws
    // DocumentError when the file cannot be written.
    QString write(const QString &name, const QByteArray &bytes);

    // Whether `filePath` names an existing file inside this folder, after
    // symbolic links and ".." are resolved.
    bool contains(const QString &filePath) const;

    // Removes the folder now (done anyway at exit); the next use makes a new one.
    void remove();

    // The name every such folder starts with, under the cache location.
    static inline const QString kPrefix = QStringLiteral("documents-");

  private:
    DocumentFolder() = default;
    std::unique_ptr<QTemporaryDir> m_dir;
};
