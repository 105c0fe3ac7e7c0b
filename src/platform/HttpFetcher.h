#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// How Brimlet fetches from the web: every caller gets one of these from the
// composition root. One GET per call, http or https only, with a time-out
// for the whole transfer and a size cap. `done` runs once on the calling
// thread with the body, or with nothing on any failure: transport error,
// HTTP error status, time-out, a body over `maxBytes`, another scheme.
// Destroying `context` gives the request up: `done` never runs and the
// transfer stops.
class HttpFetcher : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<QByteArray>)>;
    using QObject::QObject;

    virtual void get(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Callback done) = 0;

    // http or https with a host.
    static bool isWebUrl(const QUrl &url)
    {
        return url.isValid() && !url.host().isEmpty()
            && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    }
};
