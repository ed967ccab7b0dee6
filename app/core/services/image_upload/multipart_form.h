#pragma once

#include <QByteArray>
#include <QString>

#include "app_export.h"

// A multipart/form-data body (RFC 7578) built in memory: pictures are
// already small once prepared, and a whole body can be sent with a time
// limit and checked byte for byte.
class APP_EXPORT MultipartForm {
  public:
    // A fresh random boundary unless one is given.
    explicit MultipartForm(QByteArray boundary = randomBoundary());

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &bytes);

    QByteArray boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=<boundary>", for the request header.
    QByteArray contentType() const;
    // Every part followed by the closing delimiter.
    QByteArray body() const;

    static QByteArray randomBoundary();
    // A name or file name as it may stand between the quotes of a
    // Content-Disposition header.
    static QByteArray quotedValue(const QString &text);

  private:
    void openPart(const QByteArray &disposition, const QByteArray &contentType);

    QByteArray m_boundary;
    QByteArray m_body;
};
