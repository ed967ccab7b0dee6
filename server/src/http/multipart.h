// Reading multipart/form-data bodies (RFC 7578), as sent by the image upload.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zelka::server::multipart {

struct Part {
    QString name;
    QString fileName; // null for a plain field
    QByteArray contentType;
    QByteArray data;

    bool isFile() const { return !fileName.isNull(); }
};

// The boundary of a "multipart/form-data; boundary=..." content type.
std::optional<QByteArray> boundaryOf(const QByteArray &contentType);

// Every part of the body, in order; nothing when the body is cut short or
// does not follow the boundary.
std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary);

// The first part of that name, or nothing.
std::optional<Part> find(const QList<Part> &parts, const QString &name);

} // namespace zelka::server::multipart
