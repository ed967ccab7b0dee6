#include "http/requestgate.h"

#include <QLocale>

#include <limits>

namespace zelka::server {

namespace {

constexpr qint64 kFreeChunks = 256;
constexpr qint64 kBytesPerExtraChunk = 1024;
// Qt HttpServer reads a chunk's size line one byte at a time (a peek and a
// read each) on the event loop, so the bytes of size lines cost far more than
// those of the body. A size has 15 hex digits at most, leading zeros
// included; whatever else its lines carry (extensions, blanks) counts against
// one allowance for the whole body. No client of ours sends extensions.
constexpr qsizetype kMaxChunkSizeDigits = 15;
constexpr qint64 kMaxChunkExtensionBytes = 1024;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// How a chunk size line so far splits, its line break left out (CRLF, or a
// bare LF that is refused later): the hex digits it starts with, and the
// rest, which the extension allowance pays for.
struct SizeLineParts {
    qsizetype digits = 0;
    qsizetype rest = 0;
};

SizeLineParts sizeLineParts(QByteArrayView held, QByteArrayView more) {
    SizeLineParts parts;
    bool inDigits = true;
    char last = 0;
    char beforeLast = 0;
    for (QByteArrayView piece : {held, more}) {
        for (const char c : piece) {
            if (inDigits && isHexDigit(c)) {
                ++parts.digits;
            } else {
                inDigits = false;
                ++parts.rest;
            }
            beforeLast = last;
            last = c;
        }
    }
    if (last == '\n')
        parts.rest -= beforeLast == '\r' ? 2 : 1;
    return parts;
}

QString readableSize(qint64 bytes) {
    const QLocale french(QLocale::French);
    if (bytes >= 1024 * 1024) {
        QString text = french.toString(double(bytes) / (1024 * 1024), 'f', 1);
        if (text.endsWith(QStringLiteral(",0")))
            text.chop(2);
        return text + QStringLiteral(" Mo");
    }
    if (bytes >= 1024)
        return french.toString((bytes + 1023) / 1024) + QStringLiteral(" Ko");
    return french.toString(bytes) + QStringLiteral(" octets");
}

HttpResponse headersTooLarge() {
    return errorResponse(431, QStringLiteral("HEADERS_TOO_LARGE"),
                         QStringLiteral("En-têtes de requête trop volumineux"));
}

std::optional<qint64> decimal(const QByteArray &text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

// Hex digits only, as the chunk size is written; read in place.
std::optional<qint64> hexadecimal(QByteArrayView text) {
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

namespace errors {
HttpResponse payloadTooLarge(qint64 limit) {
    HttpResponse r =
        errorResponse(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                      QStringLiteral("Requête trop volumineuse : %1 au maximum").arg(readableSize(limit)));
    return r;
}
HttpResponse badRequestFraming() {
    return errorResponse(400, QStringLiteral("BAD_REQUEST"), QStringLiteral("Requête HTTP mal formée"));
}
HttpResponse tooManyChunks() {
    return errorResponse(400, QStringLiteral("BAD_REQUEST"),
                         QStringLiteral("Corps de requête découpé en trop de morceaux : envoyez-le d'un bloc "
                                        "ou en morceaux d'au moins 1 Ko"));
}
HttpResponse chunkExtensionsTooLong() {
    return errorResponse(400, QStringLiteral("BAD_REQUEST"),
                         QStringLiteral("Extensions de morceaux trop longues : %1 octets au plus par requête")
                             .arg(kMaxChunkExtensionBytes));
}
HttpResponse misdirected() {
    return errorResponse(421, QStringLiteral("MISDIRECTED_REQUEST"),
                         QStringLiteral("Cette requête ne s'adresse pas à ce serveur (en-tête Host refusé)"));
}
HttpResponse requestTimeout() {
    return errorResponse(408, QStringLiteral("REQUEST_TIMEOUT"),
                         QStringLiteral("Requête trop lente : la connexion est fermée"));
}
} // namespace errors

qint64 RequestGate::bodySize() const {
    if (!inBody())
        return 0;
    return m_chunked ? m_bodyBytes : m_contentLength.value_or(0);
}

qint64 RequestGate::dataAhead() const {
    return m_state == State::FixedBody || m_state == State::ChunkData ? m_remaining : 0;
}

RequestGate::Outcome RequestGate::skipData(qint64 count) {
    Outcome outcome;
    if (count > 0 && count <= dataAhead())
        takeData(count, outcome);
    return outcome;
}

qint64 RequestGate::takeData(qint64 available, Outcome &outcome) {
    const qint64 take = qMin<qint64>(m_remaining, available);
    m_remaining -= take;
    countBodyBytes(take);
    if (m_remaining == 0) {
        if (m_state == State::FixedBody)
            finishRequest(outcome);
        else
            m_state = State::ChunkEnd;
    }
    return take;
}

RequestGate::Outcome RequestGate::feed(QByteArrayView bytes, qint64 nowMs) {
    Outcome outcome;
    qsizetype pos = 0;
    while (pos < bytes.size() && !outcome.refusal && !outcome.upgrade) {
        if (!midRequest())
            m_startedMs = nowMs; // the first byte of a request: its headers' time starts
        if (m_state == State::FixedBody || m_state == State::ChunkData) {
            pos += takeData(bytes.size() - pos, outcome);
            continue;
        }
        const qsizetype newline = bytes.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        const bool inHead = m_state == State::RequestLine || m_state == State::Headers;
        if (inHead)
            m_headerBytes += end - pos;
        if (inHead && m_headerBytes > m_rules.maxHeaderBytes) {
            outcome.refusal = headersTooLarge();
            break;
        }
        if (!inHead) {
            // Checked as the bytes come, so a line too long is refused before its end.
            outcome.refusal = bodyLineProblem(m_line, bytes.sliced(pos, end - pos));
            if (outcome.refusal)
                break;
        }
        // A line wholly within these bytes is read where it lies: a body of
        // many small chunks is two short lines per chunk, and copying each
        // would cost far more than the bytes themselves.
        QByteArrayView line;
        if (newline < 0 || !m_line.isEmpty()) {
            m_line.append(bytes.sliced(pos, end - pos));
            pos = end;
            if (newline < 0)
                break;
            line = m_line;
        } else {
            line = bytes.sliced(pos, end - pos);
            pos = end;
        }
        const bool crlf = line.endsWith("\r\n");
        // The library ends a chunk's lines only at CRLF: a bare LF would
        // make it read the body otherwise than checked here.
        if (!crlf && !inHead) {
            outcome.refusal = errors::badRequestFraming();
            break;
        }
        line.chop(crlf ? 2 : 1);
        outcome.refusal = takeLine(line, outcome, nowMs);
        m_line.clear();
    }
    return outcome;
}

void RequestGate::countBodyBytes(qint64 count) {
    m_periodBytes += count;
    m_bodyWireBytes += count;
}

qint64 RequestGate::averageDeadlineMs() const {
    const qint64 rate = m_rules.minBodyAverageBytesPerSecond;
    if (rate <= 0)
        return std::numeric_limits<qint64>::max();
    // The bytes so far cover this long at the floor; past it, and past the
    // grace, the average is below.
    const qint64 covered = m_bodyWireBytes / rate * 1000 + m_bodyWireBytes % rate * 1000 / rate;
    return m_bodyStartMs + std::max(m_rules.headerTimeoutMs, covered + 1);
}

qint64 RequestGate::deadlineMs() const {
    if (!inBody())
        return m_startedMs + m_rules.headerTimeoutMs;
    return std::min(m_periodStartMs + m_rules.headerTimeoutMs, averageDeadlineMs());
}

std::optional<HttpResponse> RequestGate::checkTime(qint64 nowMs) {
    if (!midRequest() || nowMs < deadlineMs())
        return std::nullopt;
    if (!inBody())
        return errors::requestTimeout();
    if (nowMs >= averageDeadlineMs())
        return errors::requestTimeout();
    if (nowMs < m_periodStartMs + m_rules.headerTimeoutMs)
        return std::nullopt;
    // Chunk sizes and line breaks count too: they are the body's bytes on the wire.
    if (m_periodBytes * 1000 < m_rules.minBodyBytesPerSecond * m_rules.headerTimeoutMs)
        return errors::requestTimeout();
    m_periodStartMs = nowMs;
    m_periodBytes = 0;
    return std::nullopt;
}

bool RequestGate::isWebSocketHandshake(const QByteArray &upgrade,
                                       const QList<QByteArray> &connectionHeaders) {
    if (upgrade.trimmed().compare("websocket", Qt::CaseInsensitive) != 0)
        return false;
    for (const QByteArray &header : connectionHeaders) {
        for (const QByteArray &token : header.split(',')) {
            if (token.trimmed().compare("upgrade", Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

std::optional<HttpResponse> RequestGate::takeLine(QByteArrayView line, Outcome &outcome, qint64 nowMs) {
    switch (m_state) {
    case State::RequestLine: {
        if (line.isEmpty()) { // stray line breaks between requests are allowed
            m_headerBytes = 0;
            return std::nullopt;
        }
        const QList<QByteArray> words = line.toByteArray().split(' ');
        if (words.size() != 3 || words[0].isEmpty() || words[1].isEmpty())
            return errors::badRequestFraming();
        m_method = words[0];
        m_target = words[1];
        m_host.clear();
        m_hostCount = 0;
        m_contentLength.reset();
        m_chunked = false;
        m_upgrade.clear();
        m_connection.clear();
        m_headers.clear();
        m_state = State::Headers;
        return std::nullopt;
    }
    case State::Headers:
        return line.isEmpty() ? startBody(outcome, nowMs) : headerLine(line.toByteArray());
    case State::ChunkSize:
        countBodyBytes(line.size() + 2);
        return chunkSizeLine(line, outcome);
    case State::ChunkEnd:
        if (!line.isEmpty())
            return errors::badRequestFraming();
        m_state = State::ChunkSize;
        return std::nullopt;
    case State::Trailers:
        // Qt HttpServer reads the two bytes after the last chunk as its end
        // and would take a trailer for the start of the next request.
        if (!line.isEmpty())
            return errors::badRequestFraming();
        finishRequest(outcome);
        return std::nullopt;
    case State::FixedBody:
    case State::ChunkData:
        break;
    }
    return std::nullopt;
}

std::optional<HttpResponse> RequestGate::headerLine(const QByteArray &line) {
    const qsizetype colon = line.indexOf(':');
    // Folded continuation lines are obsolete and a classic smuggling vector.
    if (colon <= 0 || line.front() == ' ' || line.front() == '\t')
        return errors::badRequestFraming();
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    m_headers.append({name, value});
    if (name == "content-length") {
        const auto length = decimal(value);
        if (!length || (m_contentLength && *m_contentLength != *length))
            return errors::badRequestFraming();
        m_contentLength = length;
    } else if (name == "transfer-encoding") {
        if (!value.toLower().endsWith("chunked"))
            return errors::badRequestFraming();
        m_chunked = true;
    } else if (name == "host") {
        m_host = value;
        ++m_hostCount;
    } else if (name == "upgrade") {
        m_upgrade = value;
    } else if (name == "connection") {
        m_connection.append(value);
    }
    return std::nullopt;
}

std::optional<HttpResponse> RequestGate::startBody(Outcome &outcome, qint64 nowMs) {
    m_headerBytes = 0;
    if (m_hostCount != 1)
        return m_hostCount == 0 ? errors::misdirected() : errors::badRequestFraming();
    if (!m_rules.hostAllowed(m_host))
        return errors::misdirected();
    // Both framings at once is how requests get smuggled past a proxy.
    if (m_chunked && m_contentLength)
        return errors::badRequestFraming();
    if (isWebSocketHandshake(m_upgrade, m_connection)) {
        // A handshake has no body: what follows it belongs to the stream,
        // which the client may only send once the handshake is answered.
        if (m_chunked || m_contentLength.value_or(0) > 0)
            return errors::badRequestFraming();
        outcome.upgrade = true;
        return std::nullopt;
    }
    m_limit = m_rules.bodyLimit(m_method, m_target);
    m_periodStartMs = nowMs;
    m_periodBytes = 0;
    m_bodyStartMs = nowMs;
    m_bodyWireBytes = 0;
    if (m_chunked) {
        m_bodyBytes = 0;
        m_chunks = 0;
        m_extensionBytesLeft = kMaxChunkExtensionBytes;
        m_state = State::ChunkSize;
        return std::nullopt;
    }
    const qint64 length = m_contentLength.value_or(0);
    if (length > m_limit)
        return errors::payloadTooLarge(m_limit);
    if (length == 0) {
        finishRequest(outcome);
        return std::nullopt;
    }
    m_remaining = length;
    m_state = State::FixedBody;
    return std::nullopt;
}

std::optional<HttpResponse> RequestGate::bodyLineProblem(QByteArrayView held, QByteArrayView more) const {
    const qsizetype length = held.size() + more.size();
    // The line after a chunk's data, or after the last chunk, is empty.
    if (m_state != State::ChunkSize)
        return length > 2 ? std::optional(errors::badRequestFraming()) : std::nullopt;
    const SizeLineParts parts = sizeLineParts(held, more);
    if (parts.digits > kMaxChunkSizeDigits)
        return errors::badRequestFraming();
    if (parts.rest > m_extensionBytesLeft)
        return errors::chunkExtensionsTooLong();
    return std::nullopt;
}

std::optional<HttpResponse> RequestGate::chunkSizeLine(QByteArrayView line, Outcome &) {
    const qsizetype semicolon = line.indexOf(';');
    const auto size = hexadecimal((semicolon < 0 ? line : line.first(semicolon)).trimmed());
    if (!size)
        return errors::badRequestFraming();
    m_extensionBytesLeft -= sizeLineParts(line, {}).rest;
    if (*size == 0) {
        m_state = State::Trailers;
        return std::nullopt;
    }
    m_bodyBytes += *size;
    if (m_bodyBytes > m_limit)
        return errors::payloadTooLarge(m_limit);
    // Each chunk costs Qt HttpServer a handful of reads and an allocation
    // on the event loop, whatever its size: a body of one-byte chunks would
    // hold every other caller for as long as it takes. A few chunks come
    // free, then one more per kilobyte the body carries, so no body costs
    // much more to take apart than its bytes cost to read.
    if (++m_chunks > kFreeChunks + m_bodyBytes / kBytesPerExtraChunk)
        return errors::tooManyChunks();
    m_remaining = *size;
    m_state = State::ChunkData;
    return std::nullopt;
}

void RequestGate::finishRequest(Outcome &outcome) {
    ++outcome.completed;
    m_state = State::RequestLine;
}

} // namespace zelka::server
