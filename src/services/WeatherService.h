#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class HttpFetcher;

// Current weather for the caller's location from a public web service
// answering "/?format=j1", fetched at start and every 15 minutes. A failed
// fetch changes nothing, so the last good values stay.
class WeatherService : public QObject
{
    Q_OBJECT
    // Degrees Celsius with a degree sign ("12°"); "—" before the first answer.
    Q_PROPERTY(QString temperature READ temperature NOTIFY temperatureChanged)
    // The service's description of the weather; "Loading" at first,
    // "Unavailable" once a fetch has failed before any has succeeded.
    Q_PROPERTY(QString condition READ condition NOTIFY conditionChanged)
    // Symbol name for the weather code; "cloud" at first.
    Q_PROPERTY(QString symbolName READ symbolName NOTIFY symbolNameChanged)

public:
    static constexpr int kRefreshIntervalMs = 900 * 1000;
    static constexpr int kTimeoutMs = 60 * 1000;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    // `baseUrl`: scheme, host and port of the service (https in use),
    // fetched through `fetcher`. Starts the first fetch at once.
    WeatherService(HttpFetcher *fetcher, const QUrl &baseUrl, int refreshMs = kRefreshIntervalMs,
                   int timeoutMs = kTimeoutMs, qint64 maxBodyBytes = kMaxBodyBytes, QObject *parent = nullptr);
    ~WeatherService() override;

    static QUrl defaultBaseUrl();

    QString temperature() const { return m_temperature; }
    QString condition() const { return m_condition; }
    QString symbolName() const { return m_symbolName; }

    // The symbol name for a weather code.
    static QString symbol(qint64 code);

public Q_SLOTS:
    // A new fetch; one still in flight is given up, so answers never land
    // out of order.
    void fetch();

Q_SIGNALS:
    void temperatureChanged();
    void conditionChanged();
    void symbolNameChanged();

private:
    void onAnswer(const std::optional<QByteArray> &body);
    // A fetch gave nothing usable.
    void failed();

    QUrl m_baseUrl;
    int m_timeoutMs;
    qint64 m_maxBodyBytes;
    HttpFetcher *m_fetcher;
    // The fetch in flight; deleting it gives that fetch up.
    QPointer<QObject> m_request;
    QTimer m_timer;
    bool m_hasSucceeded = false;

    QString m_temperature = QStringLiteral("—");
    QString m_condition = QStringLiteral("Loading");
    QString m_symbolName = QStringLiteral("cloud");
};
