#pragma once

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>

// Keys of a now-playing answer: what the current MPRIS player reports.
namespace NowPlayingKeys {
inline constexpr QLatin1StringView Title{"title"};
inline constexpr QLatin1StringView Artist{"artist"};
inline constexpr QLatin1StringView Album{"album"};
// Seconds.
inline constexpr QLatin1StringView Duration{"duration"};
// Seconds into the track when the player was asked.
inline constexpr QLatin1StringView ElapsedTime{"position"};
// 1 while playing, 0 otherwise.
inline constexpr QLatin1StringView PlaybackRate{"rate"};
// Cover art: a decoded image or its encoded bytes.
inline constexpr QLatin1StringView ArtworkData{"artwork"};
} // namespace NowPlayingKeys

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

// Names of the change notifications a provider posts.
namespace NowPlayingNotifications {
// The current player's track or position changed.
inline constexpr QLatin1StringView InfoDidChange{"infoChanged"};
// The current player started, paused or stopped.
inline constexpr QLatin1StringView IsPlayingDidChange{"playbackStatusChanged"};
// A player appeared or left the bus.
inline constexpr QLatin1StringView ApplicationDidChange{"playerChanged"};
} // namespace NowPlayingNotifications

// The system's current now-playing source. Answers carry the keys above
// (the artwork as an image already decoded, or as bytes). Everything runs
// on the owning thread and nothing blocks it.
class NowPlayingProvider : public QObject
{
    Q_OBJECT
public:
    struct Capabilities {
        bool getInfo = false;
        bool sendCommand = false;
        bool notifications = false;
        // Why the source could not be opened, when it could not.
        QString error;
        bool loaded() const { return error.isEmpty(); }
    };

    struct Answer {
        QVariantMap info;
        // False when no player exists at all, as opposed to a player that
        // reports nothing.
        bool hasPlayer = true;
    };
    using AnswerCallback = std::function<void(const Answer &)>;

    using QObject::QObject;

    // Opens the source once and says what it offers.
    virtual Capabilities load() = 0;
    // Calls `done` exactly once, later, on this thread.
    virtual void getNowPlayingInfo(AnswerCallback done) = 0;
    // Sends the command to the player that is current at this moment.
    virtual void sendCommand(PlaybackCommand command) = 0;
    // From now on nowPlayingNotification() is emitted.
    virtual void registerForNotifications() = 0;

Q_SIGNALS:
    // One of the NowPlayingNotifications names.
    void nowPlayingNotification(const QString &name);
    // Spotify's MPRIS player as a playback report with the members
    // "Player State", "Name", "Artist", "Album", "Duration" (ms) and
    // "Playback Position" (s); SpotifyReport::read takes it apart.
    void spotifyPlaybackStateChanged(const QVariantMap &fields);
};
