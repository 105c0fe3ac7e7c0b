#pragma once

#include "ArtworkCatalogue.h"
#include "NowPlayingInfo.h"
#include "NowPlayingProvider.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;
class HttpFetcher;

// What the current media player is playing, and commands to it. Reads the
// provider once a second, on its change reports and on Spotify's report,
// which it keeps as a fallback; fills in missing cover art from the music
// catalogue.
class NowPlayingService : public QObject
{
    Q_OBJECT
    // Flat views of nowPlaying for QML; all change with nowPlayingChanged.
    Q_PROPERTY(QString title READ title NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString album READ album NOTIFY nowPlayingChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY nowPlayingChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY nowPlayingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY nowPlayingChanged)
    Q_PROPERTY(double elapsedAtFetch READ elapsedAtFetch NOTIFY nowPlayingChanged)
    // Milliseconds since the epoch.
    Q_PROPERTY(qint64 fetchTimestamp READ fetchTimestamp NOTIFY nowPlayingChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY nowPlayingChanged)
public:
    using PlaybackCommand = ::PlaybackCommand;
    // The command a number names, if any.
    static std::optional<PlaybackCommand> playbackCommand(quint32 raw);
    static QString commandName(PlaybackCommand command);

    struct Options {
        int pollIntervalMs = 1000;
        int startupRetryMs = 2000;
        QUrl catalogueBaseUrl = ArtworkCatalogue::defaultBaseUrl();
        int requestTimeoutMs = 10000;
        qint64 maxSearchBytes = 1024 * 1024;
        qint64 maxImageBytes = 10 * 1024 * 1024;
        // How long a track the catalogue does not know is left alone.
        qint64 failedLookupMs = 10 * 60 * 1000;
        // Most such tracks remembered at once.
        int maxFailedLookups = 256;
        int artworkCacheSize = 64;
        Clock *clock = nullptr; // the system clock when null
    };

    // Takes ownership of `provider`; `network` may be null (no lookups).
    NowPlayingService(NowPlayingProvider *provider, HttpFetcher *network, QObject *parent = nullptr);
    NowPlayingService(NowPlayingProvider *provider, HttpFetcher *network, Options options, QObject *parent = nullptr);
    ~NowPlayingService() override;

    const NowPlayingInfo &nowPlaying() const { return m_nowPlaying; }
    // Notifies on every assignment, equal or not.
    void setNowPlaying(const NowPlayingInfo &info);
    const NowPlayingInfo &lastSpotifyInfo() const { return m_lastSpotifyInfo; }

    QString title() const { return m_nowPlaying.title; }
    QString artist() const { return m_nowPlaying.artist; }
    QString album() const { return m_nowPlaying.album; }
    QImage artwork() const { return m_nowPlaying.artwork; }
    bool hasArtwork() const { return !m_nowPlaying.artwork.isNull(); }
    double duration() const { return m_nowPlaying.duration; }
    double elapsedAtFetch() const { return m_nowPlaying.elapsedAtFetch; }
    qint64 fetchTimestamp() const { return m_nowPlaying.fetchTimestamp.toMSecsSinceEpoch(); }
    bool isPlaying() const { return m_nowPlaying.isPlaying; }

    // Asks the provider once; the answer arrives later.
    Q_INVOKABLE void refresh();
    void sendCommand(PlaybackCommand command);
    // The command number; numbers that name no command are ignored.
    void sendCommand(int rawCommand);
    // One per command for QML.
    Q_INVOKABLE void play() { sendCommand(PlaybackCommand::play); }
    Q_INVOKABLE void pause() { sendCommand(PlaybackCommand::pause); }
    Q_INVOKABLE void togglePlayPause() { sendCommand(PlaybackCommand::togglePlayPause); }
    Q_INVOKABLE void nextTrack() { sendCommand(PlaybackCommand::nextTrack); }
    Q_INVOKABLE void previousTrack() { sendCommand(PlaybackCommand::previousTrack); }

    // Entry points for change reports. An MPRIS player changed:
    void handlePlayerChange();
    // Spotify's player reported (the provider's spotifyPlaybackStateChanged).
    void handleSpotifyReport(const SpotifyReport &report);

    // Missing artwork from the catalogue.
    void lookUpArtwork(const NowPlayingInfo &info);
    void fetchArtwork(const QString &title, const QString &artist, std::function<void(const QImage &)> done);
    void applyArtwork(const QImage &image, const QString &key, const QString &title);
    bool isArtworkFetchInFlight(const QString &key) const { return m_artworkFetchInFlight.contains(key); }
    bool hasCachedArtwork(const QString &key) const { return m_artworkCache.contains(key); }
    // Tracks the catalogue had nothing for, still left alone.
    qsizetype failedLookupCount() const { return m_failedLookups.size(); }

Q_SIGNALS:
    void nowPlayingChanged();

private:
    void openSource();
    void listenForPlayerChanges();
    void startPolling();
    void handleNowPlayingInfo(const NowPlayingProvider::Answer &answer);
    void logAndRefresh(const QString &message);
    // A debug line about an answer, written only when it differs from the last.
    void logAnswer(const QString &line);
    void rememberFailedLookup(const QString &key);
    QDateTime now() const;

    NowPlayingProvider *m_provider = nullptr;
    HttpFetcher *m_network = nullptr;
    Options m_options;
    Clock *m_clock = nullptr;
    NowPlayingInfo m_nowPlaying;
    NowPlayingProvider::Capabilities m_caps;
    bool m_notLoadedLogged = false;
    QTimer m_pollTimer;
    NowPlayingInfo m_lastSpotifyInfo;
    QCache<QString, QImage> m_artworkCache;
    // At most this many catalogue searches at once.
    static constexpr qsizetype kMaxArtworkLookups = 2;
    QSet<QString> m_artworkFetchInFlight;
    // Keys the catalogue had nothing for, with the monotonic time they may be asked again.
    QHash<QString, qint64> m_failedLookups;
    QString m_lastAnswerLog;
};
