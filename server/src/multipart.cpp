/*
 * Splits a multipart/form-data body, held whole in memory, into parts with their headers and data.
 * boundaryOf takes the boundary from the Content-Type header, parse cuts the body with it, and
 * find picks a part by name. Parsing is all or nothing: a missing closing delimiter or a part
 * without a name gives no list at all. No state is kept between calls.
 */
#include "multipart.h"

#include <QRegularExpression>

namespace zelka::server::multipart {

namespace {

// A parameter of a header value: name="quoted" or name=token.
QString headerParameter(const QByteArray &value, const QString &parameter) {
    // The parameter must follow the start or a semicolon, so looking for name in form-data;
    // filename="a"; name="b" gives b, not a.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))")
                                    .arg(QRegularExpression::escape(parameter)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(QString::fromUtf8(value));
    if (!match.hasMatch())
        return {};
    // Group 1 takes part in the match even when the quotes are empty, which tells a quoted value
    // from a bare token.
    return match.hasCaptured(1) ? match.captured(1) : match.captured(2);
}

bool readHeaders(const QByteArray &block, Part &part) {
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "content-type") {
            part.contentType = value;
        } else if (name == "content-disposition") {
            part.name = headerParameter(value, QStringLiteral("name"));
            const QRegularExpression hasFileName(QStringLiteral("(?:^|;)\\s*filename="),
                                                 QRegularExpression::CaseInsensitiveOption);
            if (hasFileName.match(QString::fromUtf8(value)).hasMatch()) {
                // An empty file name still marks a file part: keep it non-null.
                const QString fileName = headerParameter(value, QStringLiteral("filename"));
                part.fileName = fileName.isEmpty() ? QStringLiteral("") : fileName;
            }
        }
    }
    // Without a non-empty name the part counts as malformed, and parse then refuses the whole
    // body.
    return !part.name.isEmpty();
}

// Where the part's data ends: CRLF, the delimiter, then CRLF or "--". Bytes
// that merely start like the delimiter belong to the data.
qsizetype nextDelimiter(const QByteArray &body, const QByteArray &delimiter, qsizetype from) {
    const QByteArray marker = "\r\n" + delimiter;
    for (qsizetype at = body.indexOf(marker, from); at >= 0; at = body.indexOf(marker, at + 1)) {
        const QByteArray after = body.mid(at + marker.size(), 2);
        if (after == "\r\n" || after == "--")
            return at;
    }
    return -1;
}

} // namespace

std::optional<QByteArray> boundaryOf(const QByteArray &contentType) {
    // Lowercased only for this comparison: the boundary is read from the untouched header, because
    // its case matters when the body is searched.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QString boundary = headerParameter(contentType, QStringLiteral("boundary"));
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    return boundary.toUtf8();
}

std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary) {
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<Part> parts;
    for (;;) {
        // Each pass starts with pos on a delimiter. With boundary AB the delimiter --AB is 4
        // bytes, so one at 0 followed by CRLF puts the headers at 6.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts;
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            return std::nullopt;
        Part part;
        if (!readHeaders(body.mid(pos, headersEnd - pos), part))
            return std::nullopt;
        const qsizetype dataStart = headersEnd + 4;
        const qsizetype next = nextDelimiter(body, delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // Steps over the CRLF that ends the data, leaving pos on the delimiter as the loop
        // expects.
        pos = next + 2;
    }
}

std::optional<Part> find(const QList<Part> &parts, const QString &name) {
    for (const Part &part : parts) {
        // The first match wins when a name is repeated; the comparison is case-sensitive.
        if (part.name == name)
            return part;
    }
    return std::nullopt;
}

} // namespace zelka::server::multipart
