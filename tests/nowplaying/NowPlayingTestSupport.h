#pragma once

#include "NowPlayingProvider.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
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

// Collects log lines ("category: message") while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_current) {
            QMutexLocker lock(&s_current->m_mutex);
            s_current->m_lines << QString::fromUtf8(context.category ? context.category : "") + QStringLiteral(": ")
                    + message;
        }
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, message);
    }

    inline static LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// A track as the MPRIS source reports it; playing while `rate` is above 0.
inline NowPlayingInfo trackInfo(const QString &title, const QString &artist = QStringLiteral("Band"),
                                double rate = 1.0, double duration = 200, double elapsed = 10)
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
