#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// One GET with a time-out and a size cap. `done` runs once on the calling
// thread with the body, or with nothing on any failure: transport error,
// HTTP error status, time-out, a body over `maxBytes`. It does not run when
// `context` is gone.
namespace BoundedDownload {
using Callback = std::function<void(std::optional<QByteArray>)>;
void get(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context,
         Callback done);
} // namespace BoundedDownload
