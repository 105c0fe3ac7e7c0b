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
