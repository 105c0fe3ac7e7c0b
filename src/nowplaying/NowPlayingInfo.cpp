/*
 * Turns loosely typed player reports into records. Both readers send their texts through text()
 * and their numbers through MediaTime::number and then sanitized, so a wrong type or an unusable
 * value ends as a default and not as an error.
 */
#include "NowPlayingInfo.h"

#include "NowPlayingProvider.h"

#include <cmath>

double MediaTime::sanitized(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > MaxSeconds)
        return 0;
    return seconds;
}

std::optional<double> MediaTime::number(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

const NowPlayingInfo &NowPlayingInfo::empty()
{
    // Built on the first call and shared afterwards, so its time stamp does not advance.
    static const NowPlayingInfo shared = [] {
        NowPlayingInfo info;
        info.fetchTimestamp = QDateTime::currentDateTime();
        return info;
    }();
    return shared;
}

namespace {
QString text(const QVariantMap &info, const QString &key)
{
    const QVariant v = info.value(key);
    // The exact type test keeps a number from being turned into text.
    return v.metaType() == QMetaType::fromType<QString>() ? NowPlayingLimits::cappedText(v.toString()) : QString();
}

QImage artworkFrom(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<QByteArray>()) {
        const QImage image = NowPlayingArtwork::decode(v.toByteArray());
        // Bytes that do not decode fall through to the null image at the end.
        if (!image.isNull())
            return image;
    }
    if (v.metaType() == QMetaType::fromType<QImage>())
        return v.value<QImage>();
    return {};
}
} // namespace

NowPlayingInfo NowPlayingInfo::fromDictionary(const QVariantMap &info, const QDateTime &now)
{
    NowPlayingInfo r;
    r.title = text(info, NowPlayingKeys::Title);
    r.artist = text(info, NowPlayingKeys::Artist);
    r.album = text(info, NowPlayingKeys::Album);
    r.duration = MediaTime::sanitized(MediaTime::number(info.value(NowPlayingKeys::Duration)).value_or(0));
    r.elapsedAtFetch = MediaTime::sanitized(MediaTime::number(info.value(NowPlayingKeys::ElapsedTime)).value_or(0));
    // A missing, zero or negative rate counts as not playing.
    r.isPlaying = MediaTime::number(info.value(NowPlayingKeys::PlaybackRate)).value_or(0) > 0;
    r.artwork = artworkFrom(info.value(NowPlayingKeys::ArtworkData));
    r.fetchTimestamp = now;
    return r;
}

SpotifyReport SpotifyReport::read(const QVariantMap &fields, const QDateTime &now)
{
    SpotifyReport r;
    r.state = text(fields, QStringLiteral("Player State"));
    r.record.title = text(fields, QStringLiteral("Name"));
    r.record.artist = text(fields, QStringLiteral("Artist"));
    r.record.album = text(fields, QStringLiteral("Album"));
    // Tested before the title, so a stop report that still names a track is read as stopped. Its
    // time stamp and numbers keep their defaults.
    if (r.state == QLatin1String("Stopped")) {
        r.kind = Kind::stopped;
        return r;
    }
    if (r.record.title.isEmpty())
        return r;
    r.kind = Kind::track;
    // The two fields differ in unit: a Duration of 215000 becomes 215 seconds, while a Playback
    // Position of 12.5 is kept as it is.
    const double durationMs = MediaTime::number(fields.value(QStringLiteral("Duration"))).value_or(0);
    const double position = MediaTime::number(fields.value(QStringLiteral("Playback Position"))).value_or(0);
    // Milliseconds: the seconds' bound applies after the division.
    r.record.duration = MediaTime::sanitized(durationMs / 1000.0);
    r.record.elapsedAtFetch = MediaTime::sanitized(position);
    r.record.fetchTimestamp = now;
    // Any state other than "Playing" gives a track that is not running.
    r.record.isPlaying = r.state == QLatin1String("Playing");
    return r;
}
