#pragma once

#include "NowPlayingInfo.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Pure pieces of the MPRIS provider: which player is current, and how a
// player's properties read as a now-playing record.
namespace Mpris {

inline constexpr QLatin1StringView NamePrefix{"org.mpris.MediaPlayer2."};
inline constexpr QLatin1StringView ObjectPath{"/org/mpris/MediaPlayer2"};
inline constexpr QLatin1StringView PlayerInterface{"org.mpris.MediaPlayer2.Player"};
inline constexpr QLatin1StringView SpotifyName{"org.mpris.MediaPlayer2.spotify"};
// A proxy that repeats another player; never a player of its own.
inline constexpr QLatin1StringView PlayerctldName{"org.mpris.MediaPlayer2.playerctld"};

// Texts are cut and lists shortened as NowPlayingLimits says.
inline constexpr qsizetype MaxTextLength = 1000;
inline constexpr qsizetype MaxListEntries = 100;
// Longest artwork address taken: a data: address carries the image itself
// (8 MiB in base64 and its header); a longer one is no address at all.
inline constexpr qsizetype MaxArtUrlLength = 8 * 1024 * 1024 / 3 * 4 + 1024;

// Whether a bus name is a player Brimlet looks at.
bool isPlayerName(const QString &busName);

enum class Status { Stopped, Paused, Playing };
Status statusFromText(const QString &playbackStatus);

struct PlayerSnapshot {
    QString busName;
    Status status = Status::Stopped;
    // Order of the moment the player last entered Playing (0 = never seen).
    quint64 startedPlaying = 0;
    // Order of the last moment it was seen playing (entering or leaving).
    quint64 lastPlaying = 0;
};

// The current now-playing source: the player that most recently started
// playing; else the one most recently playing, paused before stopped;
// then bus name order. Empty when there is no player.
QString choosePlayer(const QList<PlayerSnapshot> &players);

// A D-Bus value as a map, unwrapping QDBusArgument and QDBusVariant.
QVariantMap toMap(const QVariant &value);
// Any integer or floating-point D-Bus value; nothing for other types.
std::optional<double> toNumber(const QVariant &value);

// Player properties (GetAll of org.mpris.MediaPlayer2.Player) as a
// now-playing record, without the artwork and its time stamp. Values of
// another type give the defaults; unusable times give 0.
NowPlayingInfo nowPlayingInfo(const QVariantMap &playerProperties);
// The metadata's mpris:artUrl, empty when absent or too long.
QString artUrl(const QVariantMap &playerProperties);
// The bytes a data: address carries (base64 or percent-encoded); nothing
// for another address, a malformed one or more than `maxBytes`.
std::optional<QByteArray> dataUrlBytes(const QString &url, qsizetype maxBytes);
// Spotify's player properties as its report: stopped when its status says
// so or is missing, untitled without a title, else its track.
SpotifyReport spotifyReport(const QVariantMap &playerProperties);

} // namespace Mpris
