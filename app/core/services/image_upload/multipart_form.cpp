#include "multipart_form.h"

#include <QUuid>

MultipartForm::MultipartForm(QByteArray boundary) : m_boundary(std::move(boundary)) {}

QByteArray MultipartForm::randomBoundary() {
    // 122 random bits: a picture's bytes will not contain it by chance.
    return "ZelkaFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

QByteArray MultipartForm::quotedValue(const QString &text) {
    // Escaped the way browsers do it, so that a quote or a line break in a
    // file name can neither end the header nor start a new one.
    QByteArray out = text.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

void MultipartForm::openPart(const QByteArray &disposition, const QByteArray &contentType) {
    m_body += "--" + m_boundary + "\r\n";
    m_body += "Content-Disposition: form-data; " + disposition + "\r\n";
    if (!contentType.isEmpty())
        m_body += "Content-Type: " + contentType + "\r\n";
    m_body += "\r\n";
}

void MultipartForm::addField(const QString &name, const QString &value) {
    openPart("name=\"" + quotedValue(name) + '"', {});
    m_body += value.toUtf8() + "\r\n";
}

void MultipartForm::addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                            const QByteArray &bytes) {
    openPart("name=\"" + quotedValue(name) + "\"; filename=\"" + quotedValue(fileName) + '"', contentType);
    m_body += bytes + "\r\n";
}

QByteArray MultipartForm::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const {
    return m_body + "--" + m_boundary + "--\r\n";
}
