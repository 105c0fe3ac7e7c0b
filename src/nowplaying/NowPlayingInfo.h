#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

// One report of what is playing. Copied on assignment.
struct NowPlayingInfo {
    // Empty when nothing is reported.
    QString title;
    QString artist;
    QString album;
    // Null when absent.
    QImage artwork;
    // Seconds; 0 when not reported.
    double duration = 0;
    // Playback position, in seconds, at fetchTimestamp.
    double elapsedAtFetch = 0;
    QDateTime fetchTimestamp;
    bool isPlaying = false;

    // The shared empty record; its time stamp is the moment of first use.
    static const NowPlayingInfo &empty();
    // A record from a now-playing dictionary (NowPlayingKeys); absent keys
    // and values of another type give the defaults.
    static NowPlayingInfo fromDictionary(const QVariantMap &info, const QDateTime &now);

    // Equal when title, artist, album, isPlaying and duration are.
    friend bool operator==(const NowPlayingInfo &a, const NowPlayingInfo &b)
    {
        return a.title == b.title && a.artist == b.artist && a.album == b.album && a.isPlaying == b.isPlaying
            && a.duration == b.duration;
    }
};

// Spotify's playback report (NowPlayingProvider::spotifyPlaybackStateChanged)
// read into a record: the second source the service keeps as a fallback.
struct SpotifyReport {
    enum class Kind {
        // Spotify stopped or left: what it played is gone.
        stopped,
        // No title: nothing to show.
        untitled,
        track,
    };
    Kind kind = Kind::untitled;
    // "Player State" as reported, cut like every text.
    QString state;
    // Title, artist and album are set for every kind; the rest only for a track.
    NowPlayingInfo record;

    // The duration comes in milliseconds, the position in seconds; texts and
    // numbers of another type give the defaults.
    static SpotifyReport read(const QVariantMap &fields, const QDateTime &now);
};

namespace MediaTime {
// Longest duration or position taken at face value, in seconds (about three
// years); anything beyond is as unusable as a negative one.
inline constexpr double MaxSeconds = 1e8;
// A duration or position from outside: negative, NaN, infinite or absurdly
// large values become 0.
double sanitized(double seconds);
// A number of any numeric type; nothing for text, Booleans and the rest.
std::optional<double> number(const QVariant &value);
} // namespace MediaTime
