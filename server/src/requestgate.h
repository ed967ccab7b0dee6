// Follows the bytes of one HTTP/1.1 connection as they arrive, before Qt
// HttpServer reads them: Qt 6.4 keeps a whole request in memory (twice) before
// handing it over, so the size of a body and the Host it names are checked
// here, on the request line, the headers and the bytes received so far.
#pragma once

#include "http.h"

#include <QByteArray>
#include <QByteArrayView>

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
    };

    explicit RequestGate(Rules rules) : m_rules(std::move(rules)) {}

    struct Outcome {
        std::optional<HttpResponse> refusal; // answer and close: the request is not passed on
        bool upgrade = false;                // a WebSocket handshake: stop watching
        int completed = 0;                   // requests fully received in this chunk
    };

    // Takes the next bytes received on the connection.
    Outcome feed(QByteArrayView bytes);

    // True between the first byte of a request and its last one.
    bool midRequest() const { return m_state != State::RequestLine || !m_line.isEmpty(); }

  private:
    enum class State { RequestLine, Headers, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailers };

    std::optional<HttpResponse> takeLine(const QByteArray &line, Outcome &outcome);
    std::optional<HttpResponse> startBody(Outcome &outcome);
    std::optional<HttpResponse> headerLine(const QByteArray &line);
    std::optional<HttpResponse> chunkSizeLine(const QByteArray &line, Outcome &outcome);
    void finishRequest(Outcome &outcome);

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
    bool m_upgrade = false;
    qint64 m_limit = 0;
    qint64 m_remaining = 0; // of the fixed body or of the current chunk
    qint64 m_bodyBytes = 0; // chunk data received so far
};

namespace errors {
HttpResponse payloadTooLarge(qint64 limit); // 413 PAYLOAD_TOO_LARGE
HttpResponse badRequestFraming();           // 400 BAD_REQUEST
HttpResponse misdirected();                 // 421 MISDIRECTED_REQUEST (a Host not ours)
} // namespace errors

} // namespace zelka::server
