/*
 * Runs update checks against one feed and publishes the outcome through signals. A user request or
 * the automatic timer leads to startCheck, which hands the fetcher a callback to finishCheck; that
 * parses the body, compares it with the running version and sets the state that the text getters
 * read. m_inFlight admits one check at a time, and m_canCheck reflects it to the outside once the
 * event loop has turned. The switch for automatic checks is kept in the settings store and steers
 * the timer.
 */
#include "UpdaterService.h"

#include "HttpFetcher.h"
#include "Log.h"
#include "SettingsStore.h"

UpdaterService::Options UpdaterService::buildOptions()
{
    Options o;
    o.feedUrl = QUrl(QStringLiteral(BRIMLET_UPDATE_FEED_URL));
    const QString version = QStringLiteral(BRIMLET_VERSION);
    const QString build = QStringLiteral(BRIMLET_BUILD_NUMBER);
    // An empty build-time string leaves the option absent, so versionText shows "?" rather than a
    // blank.
    if (!version.isEmpty())
        o.shortVersion = version;
    if (!build.isEmpty())
        o.build = build;
    return o;
}

UpdaterService::UpdaterService(SettingsStore &store, Options options, HttpFetcher *fetcher, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_options(std::move(options))
{
    // The address and the fetcher are taken together, so a null m_fetcher is enough to block
    // checks later on. A refused address is logged, while an empty one just means no feed.
    if (isAcceptableFeedUrl(m_options.feedUrl, m_options.allowLoopbackHttp)) {
        m_feedUrl = m_options.feedUrl;
        m_fetcher = fetcher;
    } else if (!m_options.feedUrl.isEmpty()) {
        qCWarning(lcUpdater, "update feed is not an https address; update checks are off");
    }
    m_automatic = m_store.boolValue(QLatin1String(kAutomaticKey)).value_or(false);

    // The first value arrives through the event loop, after construction,
    // so whoever connects to the change signal sees it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ready = true;
            // If a check is already running at this point the flag stays off, and finishCheck
            // raises it, since m_ready is now set.
            setCanCheck(m_fetcher && !m_inFlight);
        },
        Qt::QueuedConnection);

    // Single shot because the two waits differ: the first is autoCheckDelayMs, and each timeout
    // rearms with autoCheckIntervalMs, even when a running check made it skip its turn.
    m_autoTimer.setSingleShot(true);
    connect(&m_autoTimer, &QTimer::timeout, this, [this] {
        if (m_automatic && !m_inFlight)
            startCheck();
        m_autoTimer.start(m_options.autoCheckIntervalMs);
    });
    updateAutomaticTimer();

    const QByteArray feed = m_feedUrl.isEmpty() ? QByteArrayLiteral("nil") : m_feedUrl.toEncoded();
    qCInfo(lcUpdater, "UpdaterService initialized (feed=%s)", feed.constData());
}

UpdaterService::~UpdaterService() = default;

bool UpdaterService::isAcceptableFeedUrl(const QUrl &url, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

void UpdaterService::setAutomaticallyChecksForUpdates(bool on)
{
    // Set before the store is written: should that write come back through followStore, the values
    // already match and it stops there.
    m_automatic = on;
    m_store.setBool(QLatin1String(kAutomaticKey), on);
    qCInfo(lcUpdater, "automaticallyChecksForUpdates -> %s", on ? "true" : "false");
    updateAutomaticTimer();
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void UpdaterService::followStore(const QStringList &keys)
{
    if (!keys.contains(QLatin1String(kAutomaticKey)))
        return;
    const bool on = m_store.boolValue(QLatin1String(kAutomaticKey)).value_or(false);
    if (on == m_automatic)
        return;
    // Taken over without writing back, as the store already holds this value.
    m_automatic = on;
    updateAutomaticTimer();
    Q_EMIT automaticallyChecksForUpdatesChanged();
}

void UpdaterService::updateAutomaticTimer()
{
    if (m_automatic && m_fetcher && m_options.automaticChecks) {
        // A running countdown is left alone, so switching on twice does not postpone the next
        // check. Switching off and on again starts over from autoCheckDelayMs.
        if (!m_autoTimer.isActive())
            m_autoTimer.start(m_options.autoCheckDelayMs);
    } else {
        m_autoTimer.stop();
    }
}

void UpdaterService::checkForUpdates()
{
    qCInfo(lcUpdater, "user requested update check");
    if (!m_canCheck)
        return;
    startCheck();
}

void UpdaterService::startCheck()
{
    if (!m_fetcher || m_inFlight)
        return;
    // Raised before any signal goes out, so a listener that asks for another check is turned away.
    // Dropping m_available below empties the notes and release page while the check runs.
    m_inFlight = true;
    setCanCheck(false);
    m_state = State::Checking;
    m_available.reset();
    Q_EMIT resultChanged();
    m_fetcher->get(m_feedUrl, m_options.maxBytes, m_options.timeoutMs, this,
                   [this](std::optional<QByteArray> body) { finishCheck(body); });
}

void UpdaterService::finishCheck(const std::optional<QByteArray> &body)
{
    m_inFlight = false;
    // A missing body and an unreadable one both end as Failed; only the log tells them apart.
    const std::optional<UpdateFeedEntry> entry = body ? UpdateFeed::parse(*body) : std::nullopt;
    if (!entry) {
        m_state = State::Failed;
        qCWarning(lcUpdater, "update check failed: %s", body ? "feed unreadable" : "no answer");
    } else if (UpdateFeed::isNewer(*entry, m_options.shortVersion.value_or(QString()),
                                   m_options.build.value_or(QString()))) {
        m_state = State::UpdateAvailable;
        m_available = entry;
        qCInfo(lcUpdater, "update available: %s", qUtf8Printable(entry->version));
    } else {
        m_state = State::UpToDate;
        qCInfo(lcUpdater, "up to date (feed has %s)", qUtf8Printable(entry->version));
    }
    // Must precede resultChanged, because a listener reading statusText gets this version in the
    // "is available" line.
    m_latestVersion = entry ? entry->version : QString();
    Q_EMIT resultChanged();
    if (m_ready)
        setCanCheck(true);
}

void UpdaterService::setCanCheck(bool v)
{
    if (m_canCheck == v)
        return;
    m_canCheck = v;
    Q_EMIT canCheckForUpdatesChanged();
}

QString UpdaterService::versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build)
{
    const QString unknown = QStringLiteral("?");
    return QStringLiteral("Version ") + shortVersion.value_or(unknown) + QStringLiteral(" (") + build.value_or(unknown)
        + QStringLiteral(")");
}

QString UpdaterService::versionText() const
{
    return versionText(m_options.shortVersion, m_options.build);
}

QString UpdaterService::statusText() const
{
    const QString current = m_options.shortVersion.value_or(QStringLiteral("?"));
    switch (m_state) {
    case State::Idle:
        return QString();
    case State::Checking:
        return QStringLiteral("Checking for updates…");
    case State::UpToDate:
        return QStringLiteral("Brimlet is up to date (version %1).").arg(current);
    case State::UpdateAvailable:
        return QStringLiteral("Brimlet %1 is available (you have %2).").arg(m_latestVersion, current);
    case State::Failed:
        return QStringLiteral("Could not check for updates.");
    }
    return QString();
}
