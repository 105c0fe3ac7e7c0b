#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// One report of what is playing. Copied on assignment. The now-playing
// source fills it from the player; the service stamps fetchTimestamp when
// the report arrives.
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
    // Null until the service stamps it.
    QDateTime fetchTimestamp;
    bool isPlaying = false;

    // The shared empty record; its time stamp is the moment of first use.
    static const NowPlayingInfo &empty();

    // Equal when title, artist, album, isPlaying and duration are.
    friend bool operator==(const NowPlayingInfo &a, const NowPlayingInfo &b)
    {
        return a.title == b.title && a.artist == b.artist && a.album == b.album && a.isPlaying == b.isPlaying
            && a.duration == b.duration;
    }
};

// What Spotify's own MPRIS player reports (NowPlayingProvider::
// spotifyPlaybackStateChanged): the second source the service keeps as a
// fallback.
struct SpotifyReport {
    enum class Kind {
        // Spotify stopped or left: what it played is gone.
        stopped,
        // No title: nothing to show.
        untitled,
        track,
    };
    Kind kind = Kind::untitled;
    // The player's PlaybackStatus as reported ("Playing", "Paused", ...),
    // cut like every text; "Stopped" when it reports none.
    QString state;
    // Title, artist and album are set for every kind; the numbers and
    // isPlaying only for a track.
    NowPlayingInfo record;
};

namespace MediaTime {
// Longest duration or position taken at face value, in seconds (about three
// years); anything beyond is as unusable as a negative one.
inline constexpr double MaxSeconds = 1e8;
// A duration or position from outside: negative, NaN, infinite or absurdly
// large values become 0.
double sanitized(double seconds);
} // namespace MediaTime
