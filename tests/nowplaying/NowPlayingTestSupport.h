#pragma once

#include "LogCapture.h"
#include "NowPlayingProvider.h"

#include <QList>
#include <QStringList>

// A provider the test answers by hand, so it decides when and in which
// order answers arrive.
class FakeNowPlayingProvider : public NowPlayingProvider
{
    Q_OBJECT
public:
    Capabilities caps{true, true, true, {}};
    QList<AnswerCallback> pending;
    QList<quint32> commands;
    bool registered = false;
    int requests = 0;

    Capabilities load() override { return caps; }
    void getNowPlayingInfo(AnswerCallback done) override
    {
        ++requests;
        pending.append(std::move(done));
    }
    void sendCommand(PlaybackCommand command) override { commands.append(static_cast<quint32>(command)); }
    void registerForNotifications() override { registered = true; }

    // Answers every request still open.
    void answerAll(const QVariantMap &info, bool hasPlayer = true)
    {
        const QList<AnswerCallback> open = std::exchange(pending, {});
        for (const AnswerCallback &done : open)
            done(Answer{info, hasPlayer});
    }
    void notifyChange(const QString &name) { Q_EMIT nowPlayingNotification(name); }
    void postSpotify(const QVariantMap &userInfo) { Q_EMIT spotifyPlaybackStateChanged(userInfo); }
};

inline QVariantMap trackInfo(const QString &title, const QString &artist = QStringLiteral("Band"), double rate = 1.0,
                             double duration = 200, double elapsed = 10)
{
    return {{QString(NowPlayingKeys::Title), title},
            {QString(NowPlayingKeys::Artist), artist},
            {QString(NowPlayingKeys::Album), QStringLiteral("Album")},
            {QString(NowPlayingKeys::Duration), duration},
            {QString(NowPlayingKeys::ElapsedTime), elapsed},
            {QString(NowPlayingKeys::PlaybackRate), rate}};
}
