#include "http/multipart.h"

#include <QByteArrayView>
#include <QHash>

namespace zelka::server::multipart {

namespace {

// The parameters of a header value ("form-data; name=\"file\"; filename=\"a.png\""),
// names lower-cased, the first of a name kept. A quoted string is read to its
// closing quote (with backslash escapes), so nothing inside it is taken for a
// parameter. One pass over the value, no pattern built.
QHash<QByteArray, QByteArray> headerParameters(QByteArrayView value) {
    QHash<QByteArray, QByteArray> parameters;
    qsizetype pos = value.indexOf(';'); // the media type or disposition comes first
    while (pos >= 0 && pos < value.size()) {
        ++pos; // past ';'
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t'))
            ++pos;
        const qsizetype nameStart = pos;
        while (pos < value.size() && value[pos] != '=' && value[pos] != ';')
            ++pos;
        const QByteArray name = value.sliced(nameStart, pos - nameStart).trimmed().toByteArray().toLower();
        if (pos >= value.size() || value[pos] == ';')
            continue; // a name without a value
        ++pos; // past '='
        QByteArray parameterValue;
        if (pos < value.size() && value[pos] == '"') {
            for (++pos; pos < value.size() && value[pos] != '"'; ++pos) {
                if (value[pos] == '\\' && pos + 1 < value.size())
                    ++pos;
                parameterValue += value[pos];
            }
            pos = value.indexOf(';', pos); // past the closing quote, to the next parameter
        } else {
            const qsizetype end = value.indexOf(';', pos);
            parameterValue = value.sliced(pos, (end < 0 ? value.size() : end) - pos).trimmed().toByteArray();
            pos = end;
        }
        if (!name.isEmpty() && !parameters.contains(name))
            parameters.insert(name, parameterValue);
    }
    return parameters;
}

bool readHeaders(QByteArrayView block, Part &part) {
    qsizetype lineStart = 0;
    while (lineStart < block.size()) {
        qsizetype lineEnd = block.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = block.size();
        const QByteArrayView line = block.sliced(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArrayView name = line.first(colon).trimmed();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
            part.contentType = value.toByteArray();
        } else if (name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
            const QHash<QByteArray, QByteArray> parameters = headerParameters(value);
            part.name = QString::fromUtf8(parameters.value("name"));
            // An empty file name still marks a file part: keep it non-null.
            if (const auto fileName = parameters.constFind("filename"); fileName != parameters.constEnd())
                part.fileName = fileName->isEmpty() ? QStringLiteral("") : QString::fromUtf8(*fileName);
        }
    }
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
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = headerParameters(contentType).value("boundary");
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    return boundary;
}

std::optional<QList<Part>> parse(const QByteArray &body, const QByteArray &boundary) {
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    QList<Part> parts;
    for (;;) {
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
        if (!readHeaders(QByteArrayView(body).sliced(pos, headersEnd - pos), part))
            return std::nullopt;
        const qsizetype dataStart = headersEnd + 4;
        const qsizetype next = nextDelimiter(body, delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        pos = next + 2;
    }
}

std::optional<Part> find(const QList<Part> &parts, const QString &name) {
    for (const Part &part : parts) {
        if (part.name == name)
            return part;
    }
    return std::nullopt;
}

} // namespace zelka::server::multipart
