/*
 * Answers HTTPS requests from a table of responses keyed by path, driven by socket signals, so the
 * owning thread must run its event loop. accept() takes each connection, readFrom() gathers bytes
 * until the blank line that ends the head, and respond() writes the answer, leaving repeated
 * bodies to stream(). An entry in m_pending means that a socket still owes its request head; once
 * it is removed, further input from that socket is ignored. A response has to be registered with
 * serve() before the request for it arrives.
 */
#include "tests/support/TestHttpsServer.h"

#include <QHostAddress>
#include <QSslSocket>

#include <memory>

namespace stelvane::test {
namespace {

// A request head larger than this is not one our clients send.
constexpr qsizetype maxHeadSize = 64 * 1024;

// A status not listed, such as the 400 sent for a malformed head, gets a generic word.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// Splits on '\n' and trims, which also drops the '\r'. The request line must give exactly three
// fields, as in "GET /a HTTP/1.1"; a doubled space makes an empty fourth one and the head is
// refused.
std::optional<TestRequest> parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        return std::nullopt;
    }
    TestRequest request{requestLine[0], requestLine[1], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    return request;
}

} // namespace

QByteArray TestRequest::header(const QByteArray& name) const
{
    QList<QByteArray> values;
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            values.append(value);
        }
    }
    return values.join(", ");
}

// Tells a header sent with an empty value from an absent one; header() returns empty for both.
bool TestRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

TestHttpsServer::TestHttpsServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent)
{
    m_server.setSslConfiguration(tls);
    // Qt 6.4 emits newConnection before the handshake; the socket is pending only after it.
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpsServer::accept);
}

TestHttpsServer::~TestHttpsServer()
{
    m_server.close();
}

bool TestHttpsServer::listen()
{
    // Port 0 lets the system choose, so port() is useful only after this succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void TestHttpsServer::accept()
{
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (!socket) {
            continue;
        }
        socket->setParent(this);
        // The entry must exist before the first readFrom(), which ignores sockets it does not find
        // here.
        m_pending.insert(socket, {});
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            // The socket is still emitting this signal, so its deletion waits for the event loop.
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no further signal is certain
        // to announce them.
        readFrom(socket);
    }
}

void TestHttpsServer::readFrom(QSslSocket* socket)
{
    auto pending = m_pending.find(socket);
    if (pending == m_pending.end()) {
        return;
    }
    pending->append(socket->readAll());
    // Searches the whole buffer each time, so an ending split across two reads is still found.
    const qsizetype end = pending->indexOf("\r\n\r\n");
    if (end < 0) {
        if (pending->size() > maxHeadSize) {
            // Erased before abort(), whose disconnected signal removes the same key and would
            // leave this iterator invalid.
            m_pending.erase(pending);
            socket->abort();
        }
        return;
    }
    const auto request = parseHead(pending->left(end));
    m_pending.erase(pending);
    if (!request) {
        respond(socket, TestResponse{400, {}, true, {}, std::nullopt});
        return;
    }
    m_requests.append(*request);
    // The lookup ignores the query: "/feed?page=2" is answered as "/feed", while the recorded
    // request keeps the full path.
    const qsizetype query = request->path.indexOf('?');
    const QByteArray path = query < 0 ? request->path : request->path.left(query);
    respond(socket, m_responses.value(path, TestResponse{404, "not found", true, {}, std::nullopt}));
}

void TestHttpsServer::respond(QSslSocket* socket, const TestResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // Counts all copies: a body of 1000 bytes repeated 3 times declares 3000.
    if (response.declareLength) {
        head += "Content-Length: " + QByteArray::number(response.body.size() * response.bodyRepeats) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    // The declared length still covers the whole body, so the client goes on waiting for the rest.
    if (response.stallAfter) {
        socket->write(response.body.left(*response.stallAfter));
        return;
    }
    if (response.bodyRepeats > 1) {
        stream(socket, response.body, response.bodyRepeats);
        return;
    }
    socket->write(response.body);
    // Qt closes the connection only after the queued bytes have been written.
    socket->disconnectFromHost();
}

void TestHttpsServer::stream(QSslSocket* socket, const QByteArray& body, qint64 repeats)
{
    // Shared, because the lambda is copied into two connections and outlives this call; all copies
    // must count down the same number.
    auto left = std::make_shared<qint64>(repeats);
    const auto refill = [socket, body, left] {
        // One copy waiting at most, plain or encrypted: the socket asks for more as it drains.
        while (*left > 0 && socket->bytesToWrite() + socket->encryptedBytesToWrite() < body.size()) {
            socket->write(body);
            --*left;
        }
        // The last copy is queued but still draining, and its signals will call this again. Moving
        // on to -1 makes both tests fail then, so the disconnect is requested once.
        if (*left == 0) {
            *left = -1;
            socket->disconnectFromHost();
        }
    };
    // Data drains in two stages, plain to encrypted and encrypted to network, and either one can
    // make room.
    connect(socket, &QSslSocket::bytesWritten, socket, refill);
    connect(socket, &QSslSocket::encryptedBytesWritten, socket, refill);
    refill();
}

} // namespace stelvane::test
