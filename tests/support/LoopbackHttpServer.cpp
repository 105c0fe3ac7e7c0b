/*
 * Serves canned HTTP answers on the loopback address and records the target of each request.
 * onConnection() collects bytes until the header ends, looks the path up without its query and
 * sends the stored response, at once or after its delay. Each connection carries one request and
 * is then closed.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

bool LoopbackHttpServer::listen()
{
    // Port 0 makes the system pick a free port, so baseUrl() is of use only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void LoopbackHttpServer::setResponse(const QString &path, const Response &response)
{
    // Replaces an earlier response for the same path.
    m_responses.insert(path, response);
}

void LoopbackHttpServer::setResponse(const QString &path, const QByteArray &body, int status)
{
    Response r;
    r.body = body;
    r.status = status;
    m_responses.insert(path, r);
}

int LoopbackHttpServer::requestCount(const QString &path) const
{
    int n = 0;
    for (const QByteArray &t : m_targets) {
        // Targets are stored with their query, so "/a?x=1" is cut to "/a" before comparing.
        if (QString::fromLatin1(t.left(t.indexOf('?') < 0 ? t.size() : t.indexOf('?'))) == path)
            ++n;
    }
    return n;
}

void LoopbackHttpServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared by all readyRead calls of this socket, since a request may arrive in pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Stops listening after the first full header, so further bytes, such as a request
            // body, cannot trigger a second answer.
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            // value(1) gives an empty target when the request line has no second word.
            const QByteArray target = requestLine.value(1);
            m_targets.append(target);
            const int q = target.indexOf('?');
            const QString path = QString::fromLatin1(q < 0 ? target : target.left(q));

            Response r;
            const auto it = m_responses.constFind(path);
            if (it != m_responses.constEnd()) {
                r = *it;
            } else {
                r.status = 404;
                r.contentType = "text/plain";
                r.body = "not found";
            }
            // The socket may be deleted before a delayed answer is due. The lambda holds its own
            // copy of the response, so a later setResponse() does not alter it.
            QPointer<QTcpSocket> guarded(socket);
            auto send = [guarded, r] {
                if (!guarded)
                    return;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType
                    + "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
                guarded->write(head + r.body);
                // Closes only after the pending bytes have been written.
                guarded->disconnectFromHost();
            };
            if (r.delayMs > 0)
                QTimer::singleShot(r.delayMs, socket, send);
            else
                send();
        });
    }
}
