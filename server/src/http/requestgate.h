// Follows the bytes of one HTTP/1.1 connection as they arrive, before Qt
// HttpServer reads them: Qt 6.4 keeps a whole request in memory (twice) before
// handing it over, so the size of a body and the Host it names are checked
// here, on the request line, the headers and the bytes received so far.
#pragma once

#include "http/http.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <optional>

namespace zelka::server {

class RequestGate {
  public:
    struct Rules {
        // Largest body a request may carry, from its method and target.
        std::function<qint64(const QByteArray &method, const QByteArray &target)> bodyLimit;
        // Whether a Host header names this server.
        std::function<bool(const QByteArray &host)> hostAllowed;
        qint64 maxHeaderBytes = 64 * 1024;
        // The request line and headers arrive within this time of the
        // request's first byte; a body then brings at least
        // minBodyBytesPerSecond over each such period. More bytes never buy
        // more time than that, so a client trickling bytes cannot hold a
        // connection.
        qint64 headerTimeoutMs = 10'000;
        qint64 minBodyBytesPerSecond = 1024;
        // Over its whole length, a body brings on average at least this much
        // a second, counted from its start once the headers' time has passed
        // since: a client sending a little just often enough for each period
        // would otherwise hold its connection, and a large body's place, for
        // hours. 0: no such floor.
        qint64 minBodyAverageBytesPerSecond = 16 * 1024;
    };

    explicit RequestGate(Rules rules) : m_rules(std::move(rules)) {}

    struct Outcome {
        std::optional<HttpResponse> refusal; // answer and close: the request is not passed on
        bool upgrade = false;                // a WebSocket handshake: the push hub takes it from here
        int completed = 0;                   // requests fully received in this chunk
    };

    // Takes the next bytes received on the connection, at nowMs.
    Outcome feed(QByteArrayView bytes, qint64 nowMs);
    // How many of the next bytes are a body's data, which the gate counts
    // without reading them; skipData(n) takes n <= dataAhead() of them
    // unseen, so that a large body is never copied to be counted.
    qint64 dataAhead() const;
    Outcome skipData(qint64 count);

    // True between the first byte of a request and its last one.
    bool midRequest() const { return m_state != State::RequestLine || !m_line.isEmpty(); }

    // Past the headers of a request that is no WebSocket handshake.
    bool inBody() const { return m_state != State::RequestLine && m_state != State::Headers; }
    // The size of the body being received, as known so far: its declared
    // length, or the chunks received until now. 0 outside a body.
    qint64 bodySize() const;

    // The request being received, once its headers are in: a body read
    // apart from Qt HttpServer is handed over with them.
    const QByteArray &method() const { return m_method; }
    const QByteArray &target() const { return m_target; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; } // names lower-cased
    // A body of a declared length being received: how much of it is still to come.
    std::optional<qint64> fixedBodyLeft() const {
        return m_state == State::FixedBody ? std::optional<qint64>(m_remaining) : std::nullopt;
    }

    // While midRequest(): when the request must next have made progress
    // (checkTime() then says whether it did).
    qint64 deadlineMs() const;
    // At or after deadlineMs(): 408 when the headers are late or the body
    // too slow; else nothing, and the body's next period has begun.
    std::optional<HttpResponse> checkTime(qint64 nowMs);

    // A WebSocket handshake is a GET that asks to upgrade its connection:
    // "Upgrade: websocket" and "upgrade" among the tokens of a "Connection"
    // header. Anything else carrying "Upgrade" is an ordinary request.
    static bool isWebSocketHandshake(const QByteArray &upgrade, const QList<QByteArray> &connectionHeaders);

  private:
    enum class State { RequestLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers };

    std::optional<HttpResponse> takeLine(QByteArrayView line, Outcome &outcome, qint64 nowMs);
    std::optional<HttpResponse> startBody(Outcome &outcome, qint64 nowMs);
    std::optional<HttpResponse> headerLine(const QByteArray &line);
    std::optional<HttpResponse> chunkSizeLine(QByteArrayView line, Outcome &outcome);
    // What is wrong with a line of the body so far (held, then more), before
    // its end has come: a chunk size too long or extensions past what is left.
    std::optional<HttpResponse> bodyLineProblem(QByteArrayView held, QByteArrayView more) const;
    void finishRequest(Outcome &outcome);
    // Takes up to `available` bytes of a body's data; how many it took.
    qint64 takeData(qint64 available, Outcome &outcome);
    // Counts bytes of the body on the wire (data, chunk sizes, line breaks).
    void countBodyBytes(qint64 count);
    // When the body, at the bytes received so far, falls below its average.
    qint64 averageDeadlineMs() const;

    Rules m_rules;
    State m_state = State::RequestLine;
    QByteArray m_line; // the line being read (request line, header, chunk size)
    qint64 m_headerBytes = 0;
    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_host;
    int m_hostCount = 0;
    std::optional<qint64> m_contentLength;
    bool m_chunked = false;
    QByteArray m_upgrade;           // the "Upgrade" header
    QList<QByteArray> m_connection; // every "Connection" header
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_limit = 0;
    qint64 m_remaining = 0;          // of the fixed body or of the current chunk
    qint64 m_bodyBytes = 0;          // chunk data received so far
    qint64 m_chunks = 0;             // chunks received so far
    qint64 m_extensionBytesLeft = 0; // of the body's chunk extensions
    qint64 m_startedMs = 0;          // the request's first byte
    qint64 m_periodStartMs = 0;      // the body's current period
    qint64 m_periodBytes = 0;        // body bytes received in it
    qint64 m_bodyStartMs = 0;        // the body's first moment (the end of its headers)
    qint64 m_bodyWireBytes = 0;      // body bytes received since then
};

namespace errors {
HttpResponse payloadTooLarge(qint64 limit); // 413 PAYLOAD_TOO_LARGE
HttpResponse badRequestFraming();           // 400 BAD_REQUEST
HttpResponse tooManyChunks();               // 400 BAD_REQUEST (a body in too many small chunks)
HttpResponse chunkExtensionsTooLong();      // 400 BAD_REQUEST (a body's chunk extensions past their bound)
HttpResponse misdirected();                 // 421 MISDIRECTED_REQUEST (a Host not ours)
HttpResponse requestTimeout();              // 408 REQUEST_TIMEOUT (headers late, body too slow)
} // namespace errors

} // namespace zelka::server
