#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>

#include <optional>
#include <utility>

class QSslSocket;

namespace stelvane::test {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// What the server answers on one path.
struct TestResponse {
    int status = 200;
    QByteArray body;
    // False: no Content-Length; the body ends when the server closes the connection.
    bool declareLength = true;
    // Sent as they stand (Location, Set-Cookie, WWW-Authenticate...).
    HeaderList headers;
    // Sends the headers and this many bytes of the body, then stays silent with the connection open.
    std::optional<qsizetype> stallAfter;
    // The body is sent this many times over, one copy at a time as the client reads, so a large
    // download never sits in the server's memory.
    qint64 bodyRepeats = 1;

    static TestResponse redirect(int status, const QByteArray& location)
    {
        return TestResponse{status, {}, true, {{"Location", location}}, std::nullopt};
    }
};

// One request as the server read it.
struct TestRequest {
    QByteArray method;
    QByteArray path;
    HeaderList headers;

    // The values of every header of that name (any case), joined by ", "; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// A small HTTPS/1.1 server on 127.0.0.1 for tests: it serves scripted responses per path
// (404 for any other), closes each connection after its response, and records every request.
class TestHttpsServer : public QObject {
    Q_OBJECT

public:
    explicit TestHttpsServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~TestHttpsServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    void serve(const QByteArray& path, const TestResponse& response) { m_responses.insert(path, response); }
    const QList<TestRequest>& requests() const { return m_requests; }

private:
    void accept();
    void readFrom(QSslSocket* socket);
    void respond(QSslSocket* socket, const TestResponse& response);
    void stream(QSslSocket* socket, const QByteArray& body, qint64 repeats);

    QSslServer m_server;
    QHash<QByteArray, TestResponse> m_responses;
    QHash<QSslSocket*, QByteArray> m_pending;
    QList<TestRequest> m_requests;
};

} // namespace stelvane::test
