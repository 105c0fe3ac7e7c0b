#include "WeatherService.h"

#include "Log.h"
#include "WeatherReading.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

WeatherService::WeatherService(const QUrl &baseUrl, int refreshMs, int timeoutMs, qint64 maxBodyBytes,
                               QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_timeoutMs(timeoutMs)
    , m_maxBodyBytes(maxBodyBytes)
{
    connect(&m_timer, &QTimer::timeout, this, &WeatherService::fetch);
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    m_timer.start(refreshMs);
    // From the event loop, so the views are bound before the answer lands.
    QMetaObject::invokeMethod(this, &WeatherService::fetch, Qt::QueuedConnection);
}

WeatherService::~WeatherService()
{
    // A reply in flight dies with the network manager, after this object's
    // fields: it must not call back into them.
    const auto replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->disconnect(this);
}

QUrl WeatherService::defaultBaseUrl()
{
    // wttr.in answers "format=j1" for the caller's location.
    return QUrl(QStringLiteral("https://wttr.in"));
}

QString WeatherService::symbol(qint64 code)
{
    return WeatherReading::symbolForCode(code);
}

void WeatherService::fetch()
{
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->abort();
    }
    QUrl url = m_baseUrl;
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("format=j1"));
    if (!url.isValid() || url.host().isEmpty()) {
        failed();
        return;
    }
    if (url.scheme() == QLatin1String("https") && !QSslSocket::supportsSsl() && !m_reportedNoTls) {
        m_reportedNoTls = true;
        qCInfo(lcServices) << "no TLS support in Qt's network layer — the weather stays unknown";
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        checkSize(reply, length);
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64) { checkSize(reply, received); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void WeatherService::checkSize(QNetworkReply *reply, qint64 received)
{
    if (received <= m_maxBodyBytes || reply != m_reply)
        return;
    qCDebug(lcServices) << "weather answer larger than" << m_maxBodyBytes << "bytes — ignored";
    m_reply = nullptr;
    reply->abort();
    failed();
}

void WeatherService::failed()
{
    // Stale values stay after a good answer; before one, "Loading" would
    // pass a failure off as work in progress.
    if (m_hasSucceeded || m_condition == QLatin1String("Unavailable"))
        return;
    m_condition = QStringLiteral("Unavailable");
    Q_EMIT conditionChanged();
}

void WeatherService::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return; // given up: superseded or too large
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcServices) << "weather fetch failed:" << reply->errorString();
        failed();
        return;
    }
    const QByteArray body = reply->read(m_maxBodyBytes + 1);
    const auto reading = body.size() > m_maxBodyBytes ? std::nullopt : WeatherReading::parse(body);
    if (!reading) {
        failed();
        return;
    }
    m_hasSucceeded = true;
    m_temperature = reading->temperature;
    Q_EMIT temperatureChanged();
    m_condition = reading->condition;
    Q_EMIT conditionChanged();
    m_sfSymbol = reading->symbol;
    Q_EMIT sfSymbolChanged();
}
