#include "WeatherService.h"

#include "HttpFetcher.h"
#include "Log.h"
#include "WeatherReading.h"

WeatherService::WeatherService(HttpFetcher *fetcher, const QUrl &baseUrl, int refreshMs, int timeoutMs,
                               qint64 maxBodyBytes, QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_timeoutMs(timeoutMs)
    , m_maxBodyBytes(maxBodyBytes)
    , m_fetcher(fetcher)
{
    connect(&m_timer, &QTimer::timeout, this, &WeatherService::fetch);
    // Whole seconds only: Qt would round a shorter interval to none at all.
    m_timer.setTimerType(refreshMs >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    m_timer.start(refreshMs);
    // From the event loop, so the views are bound before the answer lands.
    QMetaObject::invokeMethod(this, &WeatherService::fetch, Qt::QueuedConnection);
}

WeatherService::~WeatherService() = default;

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
    delete m_request;
    QUrl url = m_baseUrl;
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("format=j1"));
    if (!m_fetcher || !HttpFetcher::isWebUrl(url)) {
        failed();
        return;
    }
    m_request = new QObject(this);
    m_fetcher->get(url, m_maxBodyBytes, m_timeoutMs, m_request, [this](std::optional<QByteArray> body) {
        m_request->deleteLater();
        onAnswer(body);
    });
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

void WeatherService::onAnswer(const std::optional<QByteArray> &body)
{
    const auto reading = body ? WeatherReading::parse(*body) : std::nullopt;
    if (!reading) {
        qCDebug(lcServices) << "weather fetch gave nothing usable";
        failed();
        return;
    }
    m_hasSucceeded = true;
    m_temperature = reading->temperature;
    Q_EMIT temperatureChanged();
    m_condition = reading->condition;
    Q_EMIT conditionChanged();
    m_symbolName = reading->symbol;
    Q_EMIT symbolNameChanged();
}
