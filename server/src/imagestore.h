// The stand-in for the image service: uploaded pictures are kept in a folder
// (beside the database) or in memory (with an in-memory database) under
// names this server generates, and served back from "/uploads/<name>".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace zelka::server {

struct ImageInfo {
    QString format; // "jpg" or "png"
    QByteArray mimeType;
    int width = 0; // 0 when the header does not say
    int height = 0;
};

// JPEG or PNG, told by its first bytes; nothing for any other content.
std::optional<ImageInfo> inspectImage(const QByteArray &bytes);

struct StoredImage {
    QByteArray bytes;
    QByteArray mimeType;
};

class ImageStore {
  public:
    // folder: where files go; empty keeps them in memory.
    explicit ImageStore(QString folder) : m_folder(std::move(folder)) {}

    // Stores the image under a new random name ("<32 hex>.<format>") and
    // returns that name; empty when the file cannot be written.
    QString save(const QByteArray &bytes, const ImageInfo &info);

    // Only names this store generates are looked up, so a request can never
    // reach outside the store.
    std::optional<StoredImage> load(const QString &name) const;

    static bool isStoreName(const QString &name);

  private:
    QString m_folder;
    QHash<QString, StoredImage> m_memory;
};

} // namespace zelka::server
