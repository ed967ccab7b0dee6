/*
 * Keeps one temporary folder for the whole process and writes files into it. write gets the folder
 * from path, which makes it on first use and again after remove or once it has vanished from disk.
 * contains only looks and never creates it.
 */
#include "document_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "document_error.h"
#include "file_names.h"

namespace {
const QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

QString cacheRoot() {
    QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (root.isEmpty())
        root = QDir::tempPath();
    // QTemporaryDir does not create missing parents, and the cache folder may not exist yet.
    QDir().mkpath(root);
    return root;
}

std::unique_ptr<QTemporaryDir> createPrivateDir() {
    auto dir = std::make_unique<QTemporaryDir>(cacheRoot() + u'/' + DocumentFolder::kPrefix + "XXXXXX");
    // QTemporaryDir already asks for 0700; say it again so a loose umask or
    // an older Qt cannot widen it.
    if (!dir->isValid() || !QFile::setPermissions(dir->path(), kOwnerOnlyFolder))
        throw DocumentError(QStringLiteral("Impossible de créer le dossier des documents"));
    return dir;
}
} // namespace

DocumentFolder &DocumentFolder::instance() {
    // Destroyed at exit, which deletes the folder and its files.
    static DocumentFolder folder;
    return folder;
}

QString DocumentFolder::path() {
    if (!m_dir || !QFileInfo::exists(m_dir->path()))
        m_dir = createPrivateDir();
    return m_dir->path();
}

QString DocumentFolder::write(const QString &name, const QByteArray &bytes) {
    const QString filePath = QDir(path()).filePath(safeFileName(name));
    QSaveFile file(filePath);
    // The bytes go to a temporary file that commit renames, so a failed step leaves an earlier
    // file of that name intact. Permissions are set before the rename, so the final name never
    // shows wider ones.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.setPermissions(kOwnerOnlyFile) && file.commit();
    if (!written)
        throw DocumentError(
            QStringLiteral("Impossible d'enregistrer le document : %1").arg(file.errorString()));
    return filePath;
}

bool DocumentFolder::contains(const QString &filePath) const {
    if (!m_dir)
        return false;
    const QString folder = QFileInfo(m_dir->path()).canonicalFilePath();
    const QFileInfo file(QFileInfo(filePath).canonicalFilePath());
    // Only direct children count: for folder /c/d, /c/d/a.pdf passes and /c/d/s/a.pdf does not. A
    // missing file has an empty canonical path and fails isFile.
    return !folder.isEmpty() && file.isFile() && file.absolutePath() == folder;
}

void DocumentFolder::remove() {
    m_dir.reset();
}
