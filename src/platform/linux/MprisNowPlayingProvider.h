#pragma once

#include "MprisPlayers.h"
#include "NowPlayingProvider.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDBusMessage;
class HttpFetcher;

// The now-playing source over MPRIS 2 on the session bus. Keeps the status
// of every player from NameOwnerChanged and PropertiesChanged, answers with
// the chosen player's properties (asked with GetAll), and reports the
// player named org.mpris.MediaPlayer2.spotify a second time, on its own, so
// the service can fall back on it.
// A flood of PropertiesChanged costs one change report per event-loop turn
// and one GetAll at a time per player; cover art is read and decoded off
// the UI thread, once per artwork (a local file is known by its path, size
// and modification time).
class MprisNowPlayingProvider : public NowPlayingProvider
{
    Q_OBJECT
public:
    struct Options {
        int callTimeoutMs = 1000;
        int downloadTimeoutMs = 5000;
        // Also the cap of the bytes a data: address carries.
        qint64 maxFileBytes = 8 * 1024 * 1024;
        qint64 maxDownloadBytes = 10 * 1024 * 1024;
        int artCacheSize = 8;
        // Decoded covers take up to 4 MiB each (1024 x 1024): past this many
        // bytes only the newest is kept. Eight 640-pixel covers fit.
        qint64 artCacheBytes = 14 * 1024 * 1024;
        // How long an answer may come from what the player last said and
        // signalled since, without asking it again.
        int answerLifetimeMs = 15'000;
    };

    // `network` may be null: then artwork behind http(s) URLs is not fetched.
    MprisNowPlayingProvider(QDBusConnection bus, HttpFetcher *network, QObject *parent = nullptr);
    MprisNowPlayingProvider(QDBusConnection bus, HttpFetcher *network, Options options, QObject *parent = nullptr);

    Capabilities load() override;
    void getNowPlayingInfo(AnswerCallback done) override;
    void sendCommand(PlaybackCommand command) override;
    void startChangeReports() override;

    // The player a request or command would go to now.
    QString currentPlayer() const;
    // Whether the first scan of the bus has finished.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void ready();

private Q_SLOTS:
    void onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void onPropertiesChanged(const QDBusMessage &message);
    void onSeeked(const QDBusMessage &message);

private:
    struct Player {
        QString owner;
        Mpris::Status status = Mpris::Status::Stopped;
        quint64 startedPlaying = 0;
        quint64 lastPlaying = 0;
        // Its Player properties as last asked, while it has signalled no
        // change since; the position they hold was the player's at
        // `askedAtMs` (m_clock).
        std::optional<QVariantMap> props;
        qint64 askedAtMs = 0;
    };

    void scan();
    void finishScan();
    void addPlayer(const QString &name, const QString &owner);
    void removePlayer(const QString &name);
    void fetchStatus(const QString &name);
    void setStatus(const QString &name, Mpris::Status status);
    void answer(AnswerCallback done);
    void finishAnswer(const QString &name, const QString &owner, const QDBusMessage &reply);
    void answerFrom(const QVariantMap &props, quint64 ticket);
    void forgetProperties(const QString &owner);
    // Answers leave in the order their GetAll replies came, whatever the
    // art loads behind them take.
    quint64 queueDelivery(QList<AnswerCallback> callers);
    void deliver(quint64 ticket, const Answer &answer);
    void flushDeliveries();
    void notify(Change what);
    void refreshSpotify();
    QStringList namesOwnedBy(const QString &owner) const;

    // The image behind mpris:artUrl, with a small cache of the last ones.
    using ArtCallback = std::function<void(const QImage &)>;
    void loadArt(const QString &url, ArtCallback done);
    // Takes `image` by value: it may be the entry that is replaced.
    void finishArt(const QString &url, const QString &key, QImage image, bool keep);
    qsizetype cachedArtIndex(const QString &url) const;

    struct ArtEntry {
        QString url;
        // The URL itself, or for a local file its path, size and mtime.
        QString key;
        // Null when the bytes were no image.
        QImage image;
    };
    struct ArtWaiter {
        quint64 id;
        ArtCallback done;
    };

    QDBusConnection m_bus;
    HttpFetcher *m_network = nullptr;
    QElapsedTimer m_clock;
    Options m_options;
    bool m_loaded = false;
    bool m_ready = false;
    bool m_reportChanges = false;
    int m_scanPending = 0;
    quint64 m_sequence = 0;
    QHash<QString, Player> m_players;
    QList<AnswerCallback> m_waiting;
    // Callers waiting for the GetAll in flight to each player.
    QHash<QString, QList<AnswerCallback>> m_answering;
    struct Delivery {
        quint64 ticket = 0;
        bool ready = false;
        Answer answer;
        QList<AnswerCallback> callers;
    };
    QList<Delivery> m_deliveries;
    quint64 m_nextTicket = 0;
    std::optional<Change> m_pendingChange;
    bool m_spotifyRefreshQueued = false;
    QString m_lastGetAllError;
    QList<ArtEntry> m_artCache;
    QHash<QString, QList<ArtWaiter>> m_artLoading;
    quint64 m_artWaiterId = 0;
};
