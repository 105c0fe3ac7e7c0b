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
    void startChangeReports() override { registered = true; }

    // Answers every request still open.
    void answerAll(const NowPlayingInfo &info, bool hasPlayer = true)
    {
        const QList<AnswerCallback> open = std::exchange(pending, {});
        for (const AnswerCallback &done : open)
            done(Answer{info, hasPlayer});
    }
    void notifyChange(Change what) { Q_EMIT changed(what); }
    void postSpotify(const SpotifyReport &report) { Q_EMIT spotifyPlaybackStateChanged(report); }
};

// A track as the MPRIS source reports it; playing while `rate` is above 0.
inline NowPlayingInfo trackInfo(const QString &title, const QString &artist = QStringLiteral("Band"), double rate = 1.0,
                                double duration = 200, double elapsed = 10)
{
    NowPlayingInfo info;
    info.title = title;
    info.artist = artist;
    info.album = QStringLiteral("Album");
    info.duration = duration;
    info.elapsedAtFetch = elapsed;
    info.isPlaying = rate > 0;
    return info;
}

// What Spotify's player reports while it plays or pauses `title`.
inline SpotifyReport spotifyTrack(const QString &state, const QString &title,
                                  const QString &artist = QStringLiteral("Band"))
{
    SpotifyReport report{SpotifyReport::Kind::track, state, {}};
    report.record.title = title;
    report.record.artist = artist;
    report.record.isPlaying = state == QLatin1String("Playing");
    return report;
}
