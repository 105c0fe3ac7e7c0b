#pragma once

#include "HttpFetcher.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// One GET through Qt's network stack with a time-out for the whole transfer
// and a size cap. `done` runs once on the calling thread with the body, or
// with nothing and a one-line reason on any failure: another scheme than
// http or https, transport error, HTTP error status, time-out, a body over
// `maxBytes`. It does not run when `context` is gone, and the transfer
// stops then.
namespace BoundedDownload {
using Outcome = std::function<void(std::optional<QByteArray> body, const QString &error)>;
void get(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context,
         Outcome done);
} // namespace BoundedDownload

// Fetches in this process, with a network manager made on the first
// request: Qt's network stack and TLS stay unloaded until then.
class InProcessFetcher : public HttpFetcher
{
    Q_OBJECT
public:
    using HttpFetcher::HttpFetcher;
    void get(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Callback done) override;

private:
    QNetworkAccessManager *m_network = nullptr;
};
