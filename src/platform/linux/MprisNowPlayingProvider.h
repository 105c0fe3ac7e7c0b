#pragma once

#include "MprisPlayers.h"
#include "NowPlayingProvider.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QDBusMessage;
class QNetworkAccessManager;

// The now-playing source over MPRIS 2 on the session bus. Keeps the status
// of every player from NameOwnerChanged and PropertiesChanged, answers with
// the chosen player's properties (asked with GetAll), and bridges the player
// named org.mpris.MediaPlayer2.spotify into Spotify's playback report.
class MprisNowPlayingProvider : public NowPlayingProvider
{
    Q_OBJECT
public:
    struct Options {
        int callTimeoutMs = 1000;
        int downloadTimeoutMs = 5000;
        qint64 maxFileBytes = 8 * 1024 * 1024;
        qint64 maxDownloadBytes = 10 * 1024 * 1024;
        int artCacheSize = 8;
    };

    // `network` may be null: then artwork behind http(s) URLs is not fetched.
    MprisNowPlayingProvider(QDBusConnection bus, QNetworkAccessManager *network, QObject *parent = nullptr);
    MprisNowPlayingProvider(QDBusConnection bus, QNetworkAccessManager *network, Options options,
                            QObject *parent = nullptr);

    Capabilities load() override;
    void getNowPlayingInfo(AnswerCallback done) override;
    void sendCommand(quint32 command) override;
    void registerForNotifications() override;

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
    };

    void scan();
    void finishScan();
    void addPlayer(const QString &name, const QString &owner);
    void removePlayer(const QString &name);
    void fetchStatus(const QString &name);
    void setStatus(const QString &name, Mpris::Status status);
    void answer(AnswerCallback done);
    void notify(QLatin1StringView notification);
    void refreshSpotify();
    QStringList namesOwnedBy(const QString &owner) const;

    // Artwork bytes behind mpris:artUrl, with a small cache of the last URLs.
    void loadArt(const QString &url, std::function<void(const QByteArray &)> done);
    void rememberArt(const QString &url, const QByteArray &bytes);

    QDBusConnection m_bus;
    QNetworkAccessManager *m_network = nullptr;
    Options m_options;
    bool m_loaded = false;
    bool m_ready = false;
    bool m_notify = false;
    int m_scanPending = 0;
    quint64 m_sequence = 0;
    QHash<QString, Player> m_players;
    QList<AnswerCallback> m_waiting;
    QList<QPair<QString, QByteArray>> m_artCache;
    QHash<QString, QList<std::function<void(const QByteArray &)>>> m_artLoading;
};
