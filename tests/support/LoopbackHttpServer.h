#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

// A small HTTP/1.1 server on 127.0.0.1 with canned answers per path,
// counting the requests it sees. One request per connection.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        // Wait this long before answering (time-out tests).
        int delayMs = 0;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>
    QUrl baseUrl() const;

    // Answer for a path (without the query). Unknown paths get 404.
    void setResponse(const QString &path, const Response &response);
    void setResponse(const QString &path, const QByteArray &body, int status = 200);

    int requestCount() const { return m_targets.size(); }
    int requestCount(const QString &path) const;
    // Request targets as sent: path plus query, still percent-encoded.
    QList<QByteArray> requestTargets() const { return m_targets; }

private:
    void onConnection();

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QList<QByteArray> m_targets;
};
