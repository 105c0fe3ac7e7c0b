#pragma once

#include "NowPlayingInfo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// What a player is asked to do. The values are the command numbers the
// service still takes from callers that pass a number.
enum class PlaybackCommand : quint32 {
    play = 0,
    pause = 1,
    togglePlayPause = 2,
    nextTrack = 4,
    previousTrack = 5,
    seekToPosition = 45,
};

// How much of a player's report is taken in. A player is a peer: a title
// of megabytes or a list of a hundred thousand artists would stall text
// shaping and memory, so longer texts are cut and longer lists shortened
// where they enter.
namespace NowPlayingLimits {
inline constexpr qsizetype MaxTextLength = 1000;
inline constexpr qsizetype MaxListEntries = 100;
// At most MaxTextLength characters, never ending inside a surrogate pair.
inline QString cappedText(const QString &text)
{
    if (text.size() <= MaxTextLength)
        return text;
    const qsizetype cut = text.at(MaxTextLength - 1).isHighSurrogate() ? MaxTextLength - 1 : MaxTextLength;
    return text.left(cut);
}
} // namespace NowPlayingLimits

// Cover art bytes to an image: the one place where artwork is decoded, so
// that the cost can be counted. Slow for big images: call it off the UI
// thread.
namespace NowPlayingArtwork {
inline std::atomic<int> &decodeCounter()
{
    static std::atomic<int> count{0};
    return count;
}
// Decodes so far in this process.
inline int decodeCount()
{
    return decodeCounter().load();
}
// The longest side of a decoded cover: larger ones are decoded scaled down.
inline constexpr int MaxSide = 1024;
// A null image for no bytes or bytes that are no image.
inline QImage decode(QByteArray bytes)
{
    if (bytes.isEmpty())
        return {};
    ++decodeCounter();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Covers show at most a few hundred pixels wide; a 3000-pixel one kept
    // at full size would hold 34 MiB.
    if (const QSize size = reader.size(); size.width() > MaxSide || size.height() > MaxSide)
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio));
    return reader.read();
}
} // namespace NowPlayingArtwork

// The system's current now-playing source: the chosen MPRIS player, and
// Spotify's player on its own. Everything runs on the owning thread and
// nothing blocks it.
class NowPlayingProvider : public QObject
{
    Q_OBJECT
public:
    struct Capabilities {
        bool getInfo = false;
        bool sendCommand = false;
        bool changeReports = false;
        // Why the source could not be opened, when it could not.
        QString error;
        bool loaded() const { return error.isEmpty(); }
    };

    struct Answer {
        // What the current player reports, artwork decoded; fetchTimestamp
        // is left null. Empty when there is no player or it reports nothing.
        NowPlayingInfo info;
        // False when no player exists at all, as opposed to a player that
        // reports nothing.
        bool hasPlayer = true;
    };
    using AnswerCallback = std::function<void(const Answer &)>;

    // What a change report says changed.
    enum class Change {
        // The current player's track or position.
        track,
        // A player started, paused or stopped.
        playbackStatus,
        // A player appeared or left the bus.
        players,
    };
    Q_ENUM(Change)

    using QObject::QObject;

    // Opens the source once and says what it offers.
    virtual Capabilities load() = 0;
    // Calls `done` exactly once, later, on this thread.
    virtual void getNowPlayingInfo(AnswerCallback done) = 0;
    // Sends the command to the player that is current at this moment.
    virtual void sendCommand(PlaybackCommand command) = 0;
    // From now on changed() is emitted.
    virtual void startChangeReports() = 0;

Q_SIGNALS:
    void changed(NowPlayingProvider::Change what);
    // Spotify's player changed, started or left the bus.
    void spotifyPlaybackStateChanged(const SpotifyReport &report);
};
