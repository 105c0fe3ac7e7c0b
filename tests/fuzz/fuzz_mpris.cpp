// A player's properties as GetAll delivers them, converted into the
// now-playing record and Spotify's report.
#include "FuzzSupport.h"
#include "MprisPlayers.h"
#include "NowPlayingInfo.h"
#include "NowPlayingProvider.h"

#include <QDBusVariant>
#include <QStringList>

#include <cstring>

namespace {
// The keys a player sends, so that the fuzzer need not guess them.
const char *const kKeys[] = {"Metadata",     "PlaybackStatus", "Position",    "Rate",
                             "xesam:title",  "xesam:artist",   "xesam:album", "mpris:length",
                             "mpris:artUrl", "mpris:trackid",  "Playing",     "Paused"};

// Turns the fuzzer's flat bytes into nested D-Bus style values. Each call consumes bytes from the
// front and lets them choose the type, size and content of what follows.
class Reader
{
public:
    Reader(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const { return m_pos >= m_size; }
    // Yields 0 once the input is spent. That ends the building: in value() a 0 selects plain text,
    // and in map() it gives an empty map.
    uint8_t byte() { return atEnd() ? 0 : m_data[m_pos++]; }

    // A first byte below 0x40 picks a known key: 0x0d is 13, and 13 % 12 = 1 gives PlaybackStatus.
    // Otherwise a length byte and raw UTF-8 follow, and from 0xf0 up one more byte repeats the
    // text, at most 1 + 255 * 200 = 51001 times.
    QString text()
    {
        const uint8_t op = byte();
        if (op < 0x40)
            return QString::fromLatin1(kKeys[op % std::size(kKeys)]);
        const size_t length = std::min<size_t>(byte(), m_size - std::min(m_pos, m_size));
        QString piece = QString::fromUtf8(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length));
        m_pos += length;
        // Very long texts, as a hostile player sends them.
        if (op >= 0xf0)
            piece = piece.repeated(1 + int(byte()) * 200);
        return piece;
    }

    QVariant value(int depth)
    {
        // Beyond depth 4 only cases 0 to 4 remain, none of which calls value() or map() again, so
        // the recursion ends.
        switch (depth > 4 ? byte() % 5 : byte() % 10) {
        case 0:
            return text();
        case 1:
            return qint64(word());
        case 2: {
            double d;
            const quint64 w = word();
            // Copies the raw bits, so NaN, infinities and negative numbers can all reach the
            // converters.
            std::memcpy(&d, &w, sizeof d);
            return d;
        }
        case 3:
            return bool(byte() & 1);
        case 4:
            return quint32(word());
        case 5: {
            QStringList list;
            // A first byte of 0xff asks for 200000 entries; with any other, the byte after it is
            // the count. Only every seventh entry reads new input, so a long list costs few bytes.
            const int count = byte() == 0xff ? 200000 : byte();
            const QString one = text();
            for (int i = 0; i < count && !atEnd(); ++i)
                list << (i % 7 == 0 ? text() : one);
            return list;
        }
        case 6:
            return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        case 7:
            return map(depth + 1);
        case 8:
            return QByteArray(text().toUtf8());
        default:
            return QVariantList{value(depth + 1), value(depth + 1)};
        }
    }

    QVariantMap map(int depth)
    {
        QVariantMap m;
        const int count = byte() % 12;
        for (int i = 0; i < count && !atEnd(); ++i)
            m.insert(text(), value(depth));
        return m;
    }

private:
    quint64 word()
    {
        quint64 w = 0;
        // The first byte becomes the highest. With only 01 02 left, the result is
        // 0x0102000000000000.
        for (int i = 0; i < 8; ++i)
            w = (w << 8) | byte();
        return w;
    }

    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool capped(const QString &s)
{
    return s.size() <= Mpris::MaxTextLength;
}

// NaN fails both comparisons, so it counts as out of range and trips the trap.
bool inRange(double seconds)
{
    return seconds >= 0 && seconds <= MediaTime::MaxSeconds;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::application();
    Reader reader(data, size);
    QVariantMap props = reader.map(0);
    // Most answers carry metadata; give the fuzzer a short way to it.
    if (!props.contains(QStringLiteral("Metadata")))
        props.insert(QStringLiteral("Metadata"), reader.map(1));

    const NowPlayingInfo info = Mpris::nowPlayingInfo(props);
    const SpotifyReport spotify = Mpris::spotifyReport(props);
    const QString art = Mpris::artUrl(props);
    // Both conversions of the same properties must keep the limits on text length and time,
    // whatever was sent.
    for (const NowPlayingInfo *record : {&info, &spotify.record}) {
        if (!capped(record->title) || !capped(record->artist) || !capped(record->album) || !inRange(record->duration)
            || !inRange(record->elapsedAtFetch))
            __builtin_trap();
    }
    if (!capped(spotify.state))
        __builtin_trap();
    // Only a track carries numbers and a playing flag.
    if (spotify.kind != SpotifyReport::Kind::track
        && (spotify.record.duration != 0 || spotify.record.elapsedAtFetch != 0 || spotify.record.isPlaying))
        __builtin_trap();
    if (art.size() > Mpris::MaxArtUrlLength)
        __builtin_trap();
    // Getting no bytes is a valid answer; getting more than the limit passed in is not.
    if (const auto bytes = Mpris::dataUrlBytes(art, 4096); bytes && bytes->size() > 4096)
        __builtin_trap();
    return 0;
}
