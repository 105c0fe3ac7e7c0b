#pragma once

#include "UpdateFeed.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class HttpFetcher;
class SettingsStore;

// Inform-only update checks against the release feed named at build time:
// fetches it over https, compares versions and publishes what it found,
// with the notes and the release page. It never downloads or runs code.
class UpdaterService : public QObject
{
    Q_OBJECT
    // False until the first event-loop turn, while a check runs, and when no feed is configured.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // Stored in the settings store; every assignment writes and logs.
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(State state READ state NOTIFY resultChanged)
    // One line about the last check, empty before the first.
    Q_PROPERTY(QString statusText READ statusText NOTIFY resultChanged)
    // Of the newer release, empty otherwise. Plain text.
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY resultChanged)
    // https only; empty when the feed named none.
    Q_PROPERTY(QUrl releasePageUrl READ releasePageUrl NOTIFY resultChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // A usable feed was named at build time; without one no check can start.
    Q_PROPERTY(bool hasFeed READ hasFeed CONSTANT)

public:
    enum class State { Idle, Checking, UpToDate, UpdateAvailable, Failed };
    Q_ENUM(State)

    struct Options {
        // Empty: no checks at all.
        QUrl feedUrl;
        // Absent values show as "?".
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        // Tests serve the feed from 127.0.0.1 over plain http.
        bool allowLoopbackHttp = false;
        int timeoutMs = 15'000;
        qint64 maxBytes = 256 * 1024;
        // Automatic checks: the first this long after start, then at the interval.
        int autoCheckDelayMs = 60'000;
        int autoCheckIntervalMs = 24 * 3600 * 1000;
        // Off where another process runs the automatic checks.
        bool automaticChecks = true;
    };

    static constexpr const char *kAutomaticKey = "automaticallyChecksForUpdates";

    // The feed, version and build number this binary was built with.
    static Options buildOptions();

    // Feeds are fetched through `fetcher`; without one no check can start.
    UpdaterService(SettingsStore &store, Options options, HttpFetcher *fetcher, QObject *parent = nullptr);
    ~UpdaterService() override;

    bool canCheckForUpdates() const { return m_canCheck; }
    bool automaticallyChecksForUpdates() const { return m_automatic; }
    void setAutomaticallyChecksForUpdates(bool on);
    // Takes over the automatic-check switch another process stored, if
    // `keys` (changed in the store) name it.
    void followStore(const QStringList &keys);
    State state() const { return m_state; }
    QString statusText() const;
    QString releaseNotes() const { return m_available ? m_available->notes : QString(); }
    QUrl releasePageUrl() const { return m_available ? m_available->releasePage : QUrl(); }
    QString versionText() const;
    // The feed in use; empty when none is configured or it is not https.
    QUrl feedUrl() const { return m_feedUrl; }
    bool hasFeed() const { return !m_feedUrl.isEmpty(); }

    // "Version " + short version + " (" + build + ")", "?" for an absent value.
    static QString versionText(const std::optional<QString> &shortVersion, const std::optional<QString> &build);
    // Whether the feed may be fetched: https, or http to 127.0.0.1 when allowed.
    static bool isAcceptableFeedUrl(const QUrl &url, bool allowLoopbackHttp);

public Q_SLOTS:
    // A check the user asked for.
    void checkForUpdates();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();
    void resultChanged();

private:
    void startCheck();
    void finishCheck(const std::optional<QByteArray> &body);
    void setCanCheck(bool v);
    void updateAutomaticTimer();

    SettingsStore &m_store;
    Options m_options;
    QUrl m_feedUrl;
    // Null when there is no usable feed.
    HttpFetcher *m_fetcher = nullptr;
    QTimer m_autoTimer;
    bool m_canCheck = false;
    bool m_ready = false;
    bool m_inFlight = false;
    bool m_automatic = false;
    State m_state = State::Idle;
    std::optional<UpdateFeedEntry> m_available;
    QString m_latestVersion;
};
