// The stand-in for the image service: uploaded pictures are kept in a folder
// (beside the database) or in memory (with an in-memory database) under
// names this server generates, and served back from "/uploads/<name>".
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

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

struct CleanImage {
    QByteArray bytes;
    ImageInfo info; // with the decoded size
};

// The image decoded and written anew in the format its first bytes claim, so
// that what is stored and served is pixels this server encoded, never bytes a
// client chose (a page or a script glued behind a valid header). Nothing when
// the bytes do not decode as that format, or the picture is absurdly large.
std::optional<CleanImage> reencodeImage(const QByteArray &bytes);

// Images stored per owner (an organisation, or a client address for the
// anonymous upload) within a sliding window, in count and in bytes.
class ImageQuota {
  public:
    ImageQuota(int maxCount, qint64 maxBytes, qint64 windowSeconds)
        : m_maxCount(maxCount), m_maxBytes(maxBytes), m_windowMs(windowSeconds * 1000) {}

    // When count more images of that many bytes in all would go over the
    // quota: the seconds until enough of the window has passed. Else nothing.
    std::optional<qint64> exceededBy(const QString &owner, int count, qint64 bytes);
    void record(const QString &owner, qint64 bytes);

  private:
    struct Stored {
        qint64 atMs;
        qint64 bytes;
    };
    void prune(const QString &owner, qint64 now);

    int m_maxCount;
    qint64 m_maxBytes;
    qint64 m_windowMs;
    QHash<QString, QList<Stored>> m_stored;
};

struct StoredImage {
    QByteArray bytes;
    QByteArray mimeType;
};

class ImageStore {
  public:
    // folder: where files go; empty keeps them in memory.
    ImageStore(QString folder, ImageQuota quota) : m_folder(std::move(folder)), m_quota(std::move(quota)) {}

    // Stores the image under a new random name ("<32 hex>.<format>") and
    // returns that name; empty when the file cannot be written. Safe from any
    // thread: the workers that encode images store them too, so that a
    // file's write never holds the event loop.
    QString write(const QByteArray &bytes, const ImageInfo &info);
    // Takes back images written for a request that was refused afterwards.
    void remove(const QStringList &names);

    // What each owner stored lately; the event loop's alone. An image counts
    // once its request is accepted.
    ImageQuota &quota() { return m_quota; }

    // Only names this store generates are looked up, so a request can never
    // reach outside the store.
    std::optional<StoredImage> load(const QString &name) const;

    static bool isStoreName(const QString &name);

  private:
    QString m_folder;
    ImageQuota m_quota;
    mutable QMutex m_memoryLock;
    QHash<QString, StoredImage> m_memory;
};

} // namespace zelka::server
