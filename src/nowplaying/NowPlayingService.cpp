/*
 * Keeps one current track, m_nowPlaying, up to date from three inputs: the poll, the provider's
 * change reports and Spotify's reports. Polls and change reports go through refresh() to
 * handleNowPlayingInfo(), while a Spotify report is shown at once and kept in m_lastSpotifyInfo
 * for when the provider answers without a title. A track without a cover goes to lookUpArtwork(),
 * which tries the cache, then a catalogue search followed by an image download. Results come back
 * later, so they are matched against the title shown at that moment. openSource() must run before
 * the first refresh(), which depends on the capabilities it stores.
 */
#include "NowPlayingService.h"

#include "ArtworkCatalogue.h"
#include "Clock.h"
#include "FutureWatch.h"
#include "HttpFetcher.h"
#include "Log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

// Checks a raw number by casting it first and then matching it against the known enumerators; a
// new command has to be added here and in commandName(), or its number is turned away.
std::optional<NowPlayingService::PlaybackCommand> NowPlayingService::playbackCommand(quint32 raw)
{
    const auto command = static_cast<PlaybackCommand>(raw);
    switch (command) {
    case PlaybackCommand::play:
    case PlaybackCommand::pause:
    case PlaybackCommand::togglePlayPause:
    case PlaybackCommand::nextTrack:
    case PlaybackCommand::previousTrack:
    case PlaybackCommand::seekToPosition:
        return command;
    }
    return std::nullopt;
}

QString NowPlayingService::commandName(PlaybackCommand command)
{
    switch (command) {
    case PlaybackCommand::play:
        return QStringLiteral("play");
    case PlaybackCommand::pause:
        return QStringLiteral("pause");
    case PlaybackCommand::togglePlayPause:
        return QStringLiteral("togglePlayPause");
    case PlaybackCommand::nextTrack:
        return QStringLiteral("nextTrack");
    case PlaybackCommand::previousTrack:
        return QStringLiteral("previousTrack");
    case PlaybackCommand::seekToPosition:
        return QStringLiteral("seekToPosition");
    }
    return {};
}

NowPlayingService::NowPlayingService(NowPlayingProvider *provider, HttpFetcher *network, QObject *parent)
    : NowPlayingService(provider, network, Options{}, parent)
{
}

// A null clock option falls back to the system clock, and a cache size of zero or less is raised
// to 1 so that the latest cover can still be kept.
NowPlayingService::NowPlayingService(NowPlayingProvider *provider, HttpFetcher *network, Options options,
                                     QObject *parent)
    : QObject(parent)
    , m_provider(provider)
    , m_network(network)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &Clock::system())
    , m_nowPlaying(NowPlayingInfo::empty())
    , m_lastSpotifyInfo(NowPlayingInfo::empty())
    , m_artworkCache(std::max(1, m_options.artworkCacheSize))
{
    if (m_provider)
        m_provider->setParent(this);
    qCInfo(lcNowPlaying, "MediaRemoteService init");
    openSource();
    listenForPlayerChanges();
    if (m_provider) {
        // Connected whatever openSource() found, so Spotify reports are still shown when queries
        // are not available.
        connect(m_provider, &NowPlayingProvider::spotifyPlaybackStateChanged, this,
                &NowPlayingService::handleSpotifyReport);
    }
    refresh();
    QTimer::singleShot(m_options.startupRetryMs, this, [this] {
        qCDebug(lcNowPlaying, "startup retry refresh");
        refresh();
    });
    startPolling();
}

// The provider is deleted by hand although it is a child: QObject deletes children only after this
// class's members are destroyed, too late for a callback that uses them.
NowPlayingService::~NowPlayingService()
{
    // The provider's pending answers call back into this object.
    delete m_provider;
}

QDateTime NowPlayingService::now() const
{
    return m_clock->now();
}

void NowPlayingService::setNowPlaying(const NowPlayingInfo &info)
{
    m_nowPlaying = info;
    Q_EMIT nowPlayingChanged();
}

void NowPlayingService::openSource()
{
    if (!m_provider) {
        m_caps.error = QStringLiteral("no now-playing source");
    } else {
        m_caps = m_provider->load();
    }
    if (!m_caps.loaded()) {
        qCWarning(lcNowPlaying, "MPRIS now-playing source not available — %s", qUtf8Printable(m_caps.error));
        // Clears the flags together and keeps the error text, so refresh() and sendCommand() need
        // to test just their own flag before they touch the provider.
        m_caps = {false, false, false, m_caps.error};
        return;
    }
    qCInfo(lcNowPlaying, "MPRIS now-playing source opened on the session bus");
    if (m_caps.getInfo)
        qCInfo(lcNowPlaying, "now-playing queries available (MPRIS player properties)");
    else
        qCWarning(lcNowPlaying, "now-playing queries not available");
    if (m_caps.sendCommand)
        qCInfo(lcNowPlaying, "playback commands available (MPRIS player methods)");
    else
        qCWarning(lcNowPlaying, "playback commands not available");
    if (m_caps.changeReports) {
        m_provider->startChangeReports();
        qCInfo(lcNowPlaying, "listening for MPRIS player changes");
    } else {
        qCWarning(lcNowPlaying, "MPRIS player changes not available");
    }
}

void NowPlayingService::listenForPlayerChanges()
{
    if (!m_provider)
        return;
    connect(m_provider, &NowPlayingProvider::changed, this, &NowPlayingService::handlePlayerChange);
}

void NowPlayingService::startPolling()
{
    m_pollTimer.setInterval(m_options.pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &NowPlayingService::refresh);
    m_pollTimer.start();
}

void NowPlayingService::refresh()
{
    if (!m_caps.getInfo) {
        // Once, not at every poll: the state cannot change without a restart.
        if (!m_notLoadedLogged)
            qCWarning(lcNowPlaying, "refresh called but the MPRIS source is not available");
        m_notLoadedLogged = true;
        return;
    }
    m_provider->getNowPlayingInfo([this](const NowPlayingProvider::Answer &answer) { handleNowPlayingInfo(answer); });
}

// Tries the sources in order: a titled answer wins, then the last Spotify report, then the shown
// track is stopped if no player is left. An untitled answer from a player that still exists
// changes nothing when there is no Spotify report to restore.
void NowPlayingService::handleNowPlayingInfo(const NowPlayingProvider::Answer &answer)
{
    NowPlayingInfo info = answer.info;
    info.fetchTimestamp = now();
    if (!info.title.isEmpty()) {
        const bool cameWithArtwork = !info.artwork.isNull();
        // Carries the cover over while the title stays the same; otherwise an answer without art
        // would blank it at the next poll and start another lookup.
        if (!cameWithArtwork && info.title == m_nowPlaying.title)
            info.artwork = m_nowPlaying.artwork;
        const QString art = cameWithArtwork ? QStringLiteral("yes")
                                            : QStringLiteral("no (preserved=")
                + (info.artwork.isNull() ? QStringLiteral("false") : QStringLiteral("true")) + QLatin1Char(')');
        logAnswer(
            QStringLiteral("MPRIS → \"%1\" by \"%2\" playing=%3 art=%4")
                .arg(info.title, info.artist, info.isPlaying ? QStringLiteral("true") : QStringLiteral("false"), art));
        setNowPlaying(info);
        // The provider now knows a track itself, so an older Spotify report must not come back at
        // the next empty answer.
        m_lastSpotifyInfo = NowPlayingInfo::empty();
        // Reached again at each poll while the cover is missing; lookUpArtwork() does the
        // limiting.
        if (info.artwork.isNull())
            lookUpArtwork(info);
        return;
    }
    if (!m_lastSpotifyInfo.title.isEmpty()) {
        logAnswer(QStringLiteral("MPRIS empty — restoring lastSpotifyInfo: \"%1\"").arg(m_lastSpotifyInfo.title));
        // The copy keeps the report's own fetchTimestamp, which belongs with its elapsedAtFetch:
        // renewing only the time would set the progress back at each poll.
        NowPlayingInfo copy = m_lastSpotifyInfo;
        if (copy.artwork.isNull() && copy.title == m_nowPlaying.title)
            copy.artwork = m_nowPlaying.artwork;
        setNowPlaying(copy);
        return;
    }
    if (!answer.hasPlayer && m_nowPlaying.isPlaying) {
        // The player is gone: keep its last track, but stop the clock on it.
        logAnswer(QStringLiteral("MPRIS empty, no player left — \"%1\" no longer playing").arg(m_nowPlaying.title));
        NowPlayingInfo stopped = m_nowPlaying;
        const QDateTime t = now();
        // Moves the position up to now before the clock stops. Fetched at 30 s and stopped 12,500
        // ms later gives 42.5 s, or 40 s if the track lasts 40 s. A duration of 0 sets no upper
        // limit.
        double elapsed = stopped.elapsedAtFetch + stopped.fetchTimestamp.msecsTo(t) / 1000.0;
        if (stopped.duration > 0)
            elapsed = std::min(elapsed, stopped.duration);
        stopped.elapsedAtFetch = MediaTime::sanitized(elapsed);
        stopped.fetchTimestamp = t;
        // Also keeps the next empty answer out of this branch, so the position is not advanced a
        // second time.
        stopped.isPlaying = false;
        setNowPlaying(stopped);
        return;
    }
    logAnswer(QStringLiteral("MPRIS empty, no Spotify fallback — nowPlaying unchanged"));
}

void NowPlayingService::logAnswer(const QString &line)
{
    // The poll repeats the same answer every second: say it once.
    if (line == m_lastAnswerLog)
        return;
    m_lastAnswerLog = line;
    qCDebug(lcNowPlaying, "%s", qUtf8Printable(line));
}

// Stopping clears both the shown track and the fallback, an untitled report leaves both alone, and
// a track replaces both.
void NowPlayingService::handleSpotifyReport(const SpotifyReport &report)
{
    qCInfo(lcNowPlaying, "Spotify notification: state=%s title=\"%s\" artist=\"%s\"", qUtf8Printable(report.state),
           qUtf8Printable(report.record.title), qUtf8Printable(report.record.artist));
    switch (report.kind) {
    case SpotifyReport::Kind::stopped:
        qCInfo(lcNowPlaying, "Spotify stopped — clearing nowPlaying");
        m_lastSpotifyInfo = NowPlayingInfo::empty();
        setNowPlaying(NowPlayingInfo::empty());
        return;
    case SpotifyReport::Kind::untitled:
        qCWarning(lcNowPlaying, "Spotify notification with empty title — ignoring");
        return;
    case SpotifyReport::Kind::track:
        break;
    }
    NowPlayingInfo record = report.record;
    record.fetchTimestamp = now();
    if (m_nowPlaying.title == record.title)
        record.artwork = m_nowPlaying.artwork;
    // Stored before refresh(), so an empty answer finds this report to restore, while a titled one
    // replaces it.
    m_lastSpotifyInfo = record;
    setNowPlaying(record);
    refresh();
    // The answer to refresh() may ask for the same cover again; the in-flight set then prevents a
    // second search.
    if (record.artwork.isNull())
        lookUpArtwork(record);
}

void NowPlayingService::handlePlayerChange()
{
    logAndRefresh(QStringLiteral("MPRIS change received — refreshing"));
}

void NowPlayingService::logAndRefresh(const QString &message)
{
    qCDebug(lcNowPlaying, "%s", qUtf8Printable(message));
    refresh();
}

void NowPlayingService::sendCommand(PlaybackCommand command)
{
    qCInfo(lcNowPlaying, "sendCommand: %s", qUtf8Printable(commandName(command)));
    if (m_caps.sendCommand)
        m_provider->sendCommand(command);
}

void NowPlayingService::sendCommand(int rawCommand)
{
    // Rejected before the cast, which would turn -1 into 4294967295.
    if (rawCommand < 0)
        return;
    if (const auto command = playbackCommand(static_cast<quint32>(rawCommand)))
        sendCommand(*command);
}

// Starts a search only after the cheaper checks pass: not cached, not already running, a free
// slot, and no recent failure. A lookup turned away is not queued; it relies on a later poll to
// repeat it.
void NowPlayingService::lookUpArtwork(const NowPlayingInfo &info)
{
    const QString key = ArtworkCatalogue::lookupKey(info.title, info.artist);
    if (key.startsWith(QLatin1Char('|')))
        return;
    if (const QImage *cached = m_artworkCache.object(key)) {
        // The cover goes onto the current record, and only if that track is still the one shown.
        if (m_nowPlaying.title == info.title) {
            NowPlayingInfo withArt = m_nowPlaying;
            withArt.artwork = *cached;
            setNowPlaying(withArt);
        }
        return;
    }
    if (m_artworkFetchInFlight.contains(key))
        return;
    // Skipping through tracks must not pile up searches: each one holds a
    // connection until it times out. The poll asks again for the current
    // track once a search has finished.
    if (m_artworkFetchInFlight.size() >= kMaxArtworkLookups)
        return;
    const auto failed = m_failedLookups.constFind(key);
    if (failed != m_failedLookups.cend()) {
        // Monotonic time, so setting the system clock neither shortens nor extends the wait.
        if (m_clock->monotonicMs() < *failed)
            return;
        m_failedLookups.erase(failed);
    }
    m_artworkFetchInFlight.insert(key);
    // Kept for the answer, since another track may be showing by then.
    const QString title = info.title;
    fetchArtwork(info.title, info.artist, [this, key, title](const QImage &image) {
        if (!image.isNull()) {
            applyArtwork(image, key, title);
        } else {
            qCDebug(lcNowPlaying, "artwork catalogue found nothing for \"%s\"", qUtf8Printable(title));
            // A null image also stands for a failed request or an undecodable picture, so those
            // wait out failedLookupMs just like a track without a match.
            rememberFailedLookup(key);
        }
        // Released on a later turn of the event loop, so the key still counts as in flight while
        // listeners react to the new cover.
        QTimer::singleShot(0, this, [this, key] { m_artworkFetchInFlight.remove(key); });
    });
}

void NowPlayingService::rememberFailedLookup(const QString &key)
{
    // Tracks skipped through must not pile up: expired entries go, and past
    // the limit the one due first makes room.
    const qint64 now = m_clock->monotonicMs();
    // An entry due exactly now goes too, matching lookUpArtwork(), which holds back only while the
    // time is still before it.
    m_failedLookups.removeIf([now](const QHash<QString, qint64>::iterator it) { return it.value() <= now; });
    // The empty check matters for a limit of 0 or less: min_element would give end(), which must
    // not be erased.
    if (!m_failedLookups.isEmpty() && m_failedLookups.size() >= m_options.maxFailedLookups) {
        const auto first = std::min_element(m_failedLookups.begin(), m_failedLookups.end());
        m_failedLookups.erase(first);
    }
    // With the default of 600,000 ms, a failure at 5,000,000 may be asked again from 5,600,000.
    m_failedLookups.insert(key, now + m_options.failedLookupMs);
}

// Runs in two requests: the search reply yields an image address, and the second request loads it.
// Failures along the way reach `done` as a null image.
void NowPlayingService::fetchArtwork(const QString &title, const QString &artist,
                                     std::function<void(const QImage &)> done)
{
    if (!m_network) {
        // Deferred, so `done` does not run before this call has returned to lookUpArtwork().
        QTimer::singleShot(0, this, [done] { done(QImage()); });
        return;
    }
    const QUrl base = m_options.catalogueBaseUrl;
    const QUrl search = ArtworkCatalogue::searchUrl(base, title, artist);
    if (!search.isValid()) {
        QTimer::singleShot(0, this, [done] { done(QImage()); });
        return;
    }
    const int timeout = m_options.requestTimeoutMs;
    const qint64 maxImage = m_options.maxImageBytes;
    m_network->get(search, m_options.maxSearchBytes, timeout, this,
                   [this, base, timeout, maxImage, done](std::optional<QByteArray> body) {
                       const std::optional<QString> art = body ? ArtworkCatalogue::artworkUrl(*body) : std::nullopt;
                       const QUrl artUrl(art.value_or(QString()), QUrl::StrictMode);
                       // The address comes out of the reply body, so it is checked against the
                       // catalogue's base before anything is requested from it.
                       if (!art || !ArtworkCatalogue::isAllowedArtworkUrl(artUrl, base)) {
                           done(QImage());
                           return;
                       }
                       m_network->get(artUrl, maxImage, timeout, this, [this, done](std::optional<QByteArray> image) {
                           if (!image) {
                               done(QImage());
                               return;
                           }
                           // Up to 10 MiB: decoded off the UI thread.
                           whenReady(this, QtConcurrent::run([bytes = std::move(*image)] {
                                         // Runs on a pool thread, so it works on bytes it owns and
                                         // touches no member of the service.
                                         return NowPlayingArtwork::decode(bytes);
                                     }),
                                     done);
                       });
                   });
}

void NowPlayingService::applyArtwork(const QImage &image, const QString &key, const QString &title)
{
    // The cache owns the new QImage and may evict another for it. Stored before the title check,
    // so a track already skipped has its cover ready when it returns.
    m_artworkCache.insert(key, new QImage(image));
    if (m_nowPlaying.title != title)
        return;
    // Starts from the current record, not the one that began the lookup, so newer position and
    // play state survive.
    NowPlayingInfo withArt = m_nowPlaying;
    withArt.artwork = image;
    setNowPlaying(withArt);
    // The fallback needs the cover as well, or restoring it after another track was shown would
    // lose it.
    if (m_lastSpotifyInfo.title == title)
        m_lastSpotifyInfo.artwork = image;
    qCInfo(lcNowPlaying, "catalogue artwork applied for \"%s\"", qUtf8Printable(title));
}
