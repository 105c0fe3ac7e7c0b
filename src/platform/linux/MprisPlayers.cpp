/*
 * Turns the loosely typed property maps that MPRIS players send over D-Bus into plain values, and
 * picks the player to follow. The readers strip variant wrappers with unwrap and then test the
 * exact type, so a value of the wrong type counts as missing and is not converted. nowPlayingInfo
 * and artUrl get the nested Metadata map through toMap, and spotifyReport builds on
 * nowPlayingInfo. No state is kept between calls, so choosePlayer depends only on the snapshots it
 * is given.
 */
#include "MprisPlayers.h"

#include "NowPlayingProvider.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {
// Loops because a variant may hold another variant; a value without a wrapper comes back
// unchanged.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// Lists are cut here by the Mpris limit while cappedText belongs to NowPlayingLimits, so the two
// sets must stay equal.
static_assert(Mpris::MaxTextLength == NowPlayingLimits::MaxTextLength
              && Mpris::MaxListEntries == NowPlayingLimits::MaxListEntries);

// Leaves the length alone, for artUrl, which must see the full size to reject a long address.
std::optional<QString> rawText(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString();
    return std::nullopt;
}

std::optional<QString> toText(const QVariant &raw)
{
    if (auto text = rawText(raw))
        return NowPlayingLimits::cappedText(*text);
    return std::nullopt;
}

QString joinedFirst(const QStringList &names)
{
    return NowPlayingLimits::cappedText(names.mid(0, Mpris::MaxListEntries).join(QStringLiteral(", ")));
}

QString joinedArtists(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return joinedFirst(value.toStringList());
    if (value.metaType() == QMetaType::fromType<QString>())
        return NowPlayingLimits::cappedText(value.toString());
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        // Still marshalled data: the signature must be known to be an array of strings before
        // anything is extracted as one.
        const auto arg = qvariant_cast<QDBusArgument>(value);
        if (arg.currentSignature() != QLatin1String("as"))
            return {};
        // Read no further than the entries that are kept.
        QStringList names;
        arg.beginArray();
        while (!arg.atEnd() && names.size() < Mpris::MaxListEntries) {
            QString name;
            arg >> name;
            names << name;
        }
        return joinedFirst(names);
    }
    return {};
}

int statusRank(Mpris::Status s)
{
    return s == Mpris::Status::Paused ? 1 : 0;
}
} // namespace

namespace Mpris {

// The bare prefix with nothing after it is not a player.
bool isPlayerName(const QString &busName)
{
    return busName.startsWith(NamePrefix) && busName.size() > NamePrefix.size() && busName != PlayerctldName;
}

Status statusFromText(const QString &playbackStatus)
{
    if (playbackStatus == QLatin1String("Playing"))
        return Status::Playing;
    if (playbackStatus == QLatin1String("Paused"))
        return Status::Paused;
    // Unknown, differently cased or empty text also ends up here.
    return Status::Stopped;
}

// A playing player beats the others, and among several the latest start wins: 7 beats 5. With none
// playing, the larger lastPlaying wins; if those are equal, Paused beats Stopped. A full tie goes
// to the smaller bus name, so list order does not matter. Empty when no name qualifies.
QString choosePlayer(const QList<PlayerSnapshot> &players)
{
    const PlayerSnapshot *best = nullptr;
    // Larger tuples win; the bus name is compared the other way round.
    auto rank = [](const PlayerSnapshot &p) {
        const bool playing = p.status == Status::Playing;
        return std::make_tuple(playing, playing ? p.startedPlaying : p.lastPlaying, statusRank(p.status));
    };
    for (const PlayerSnapshot &p : players) {
        if (!isPlayerName(p.busName))
            continue;
        if (!best || rank(p) > rank(*best) || (rank(p) == rank(*best) && p.busName < best->busName))
            best = &p;
    }
    return best ? best->busName : QString();
}

QVariantMap toMap(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    // A nested map can arrive still marshalled, and is only demarshalled once its type is known to
    // be a map.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto arg = qvariant_cast<QDBusArgument>(value);
        if (arg.currentType() == QDBusArgument::MapType)
            return qdbus_cast<QVariantMap>(arg);
    }
    return {};
}

// Accepts the listed numeric types, since players may differ in which they send. Text such as "12"
// gives nullopt, though QVariant could convert it.
std::optional<double> toNumber(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

NowPlayingInfo nowPlayingInfo(const QVariantMap &props)
{
    NowPlayingInfo info;
    const QVariantMap metadata = toMap(props.value(QStringLiteral("Metadata")));
    info.title = toText(metadata.value(QStringLiteral("xesam:title"))).value_or(QString());
    info.artist = joinedArtists(metadata.value(QStringLiteral("xesam:artist")));
    info.album = toText(metadata.value(QStringLiteral("xesam:album"))).value_or(QString());
    // Microseconds on the bus.
    if (auto length = toNumber(metadata.value(QStringLiteral("mpris:length"))))
        info.duration = MediaTime::sanitized(*length / 1e6);
    // A missing key gives an invalid variant, hence nullopt, and the field keeps its default. A
    // Position of 61500000 becomes 61.5 seconds.
    if (auto position = toNumber(props.value(QStringLiteral("Position"))))
        info.elapsedAtFetch = MediaTime::sanitized(*position / 1e6);
    // Rate stays 1 while paused, so the status alone says whether it plays.
    info.isPlaying =
        statusFromText(toText(props.value(QStringLiteral("PlaybackStatus"))).value_or(QString())) == Status::Playing;
    return info;
}

QString artUrl(const QVariantMap &props)
{
    const QVariantMap metadata = toMap(props.value(QStringLiteral("Metadata")));
    const QString url = rawText(metadata.value(QStringLiteral("mpris:artUrl"))).value_or(QString());
    // Dropped whole, since a shortened address would name something else.
    return url.size() <= MaxArtUrlLength ? url : QString();
}

std::optional<QByteArray> dataUrlBytes(const QString &url, qsizetype maxBytes)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Skips the 5 characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21,
    // leaving the 16 characters "image/png;base64".
    const QStringView header = QStringView(url).mid(5, comma - 5);
    const QStringView payload = QStringView(url).mid(comma + 1);
    if (header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        // Checked before decoding, so that an oversized address costs nothing.
        if ((payload.size() / 4) * 3 > maxBytes + 2)
            return std::nullopt;
        // The estimate above lets through up to 2 bytes of padding: with maxBytes 4, 8 characters
        // pass as 6 bytes. Only the decoded size tells whether they fit.
        auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() > maxBytes)
            return std::nullopt;
        return std::move(decoded.decoded);
    }
    // An escape such as "%41" spends three characters on one byte, so anything longer than this
    // must decode to more than maxBytes.
    if (payload.size() > maxBytes * 3)
        return std::nullopt;
    QByteArray decoded = QByteArray::fromPercentEncoding(payload.toUtf8());
    if (decoded.size() > maxBytes)
        return std::nullopt;
    return decoded;
}

SpotifyReport spotifyReport(const QVariantMap &props)
{
    SpotifyReport report;
    report.state = toText(props.value(QStringLiteral("PlaybackStatus"))).value_or(QStringLiteral("Stopped"));
    const NowPlayingInfo track = nowPlayingInfo(props);
    report.record.title = track.title;
    report.record.artist = track.artist;
    report.record.album = track.album;
    // Tested before the title, so a stopped player that still has metadata reports stopped. Other
    // unknown states go on to the title test.
    if (report.state == QLatin1String("Stopped")) {
        report.kind = SpotifyReport::Kind::stopped;
    } else if (track.title.isEmpty()) {
        report.kind = SpotifyReport::Kind::untitled;
    } else {
        report.kind = SpotifyReport::Kind::track;
        // Only a titled track also carries its duration, position and playing flag.
        report.record = track;
    }
    return report;
}

} // namespace Mpris
