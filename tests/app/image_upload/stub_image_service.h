#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>

// A stand-in image service on a loopback port whose answers a test sets:
// it records each request as received and answers, stays silent, or hangs
// up without a word.
class StubImageService : public QObject {
    Q_OBJECT
  public:
    enum class Behaviour { Answer, Silent, HangUp };

    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    // One part of a multipart/form-data body.
    struct Part {
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray data;
    };

    bool start();
    QString origin() const;

    void answer(int status, const QByteArray &body, const QByteArray &contentType = "application/json");
    // 200 with the stored picture's address, as the real service answers.
    void answerUrl(const QString &secureUrl);
    // A refusal in the service's error shape.
    void refuse(int status, const QString &message);
    // The next request gets this refusal, with "Retry-After: <retryAfter>"
    // when given, before the answer set above; several queue in order.
    void refuseNext(int status, const QString &message, const QByteArray &retryAfter = {});
    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    QList<Request> requests() const { return m_requests; }
    // Connections the client has closed (or aborted) so far.
    int closedConnections() const { return m_closed; }
    void reset();

    // The parts of a request's form, by their "name"; empty if the body
    // does not follow its own boundary.
    static QMap<QString, Part> formParts(const Request &request);

  private:
    void serve(QTcpSocket *socket);
    bool readRequest(QTcpSocket *socket, QByteArray &buffer);

    QTcpServer m_server;
    Behaviour m_behaviour = Behaviour::Answer;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_contentType;
    QList<Request> m_requests;
    struct OneOff {
        int status;
        QByteArray body;
        QByteArray retryAfter;
    };
    QList<OneOff> m_next;
    int m_closed = 0;
};
