/*
 * Tests the MPRIS now-playing provider at two levels. Some slots hand property maps straight to
 * the Mpris functions and compare the result; the others run the provider, alone or inside
 * NowPlayingService, against fake player processes on a private D-Bus. There a test typically
 * starts a player, loads the provider, changes the player through its control interface, waits for
 * the change to arrive, then asks for an answer. Waiting before asking matters, since changes come
 * in as signals through the event loop. The artwork decode counter runs on through the whole
 * process, so tests compare it with an earlier reading.
 */
#include "Clock.h"
#include "LoopbackHttpServer.h"
#include "MprisNowPlayingProvider.h"
#include "MprisPlayers.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"
#include "PrivateBus.h"
#include "ProcessFetcher.h"

#include <QBuffer>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

using Mpris::PlayerSnapshot;
using Mpris::Status;

namespace {
// The MPRIS standard puts every player's bus name under this prefix. Names outside it do not count
// as players, which the "not a player name" row checks.
const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");

// A single colour makes any one pixel enough to tell which cover is shown, and PNG is lossless, so
// that pixel can be compared exactly.
QByteArray pngBytes(Qt::GlobalColor color, int side = 3)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A short write counts as failure, while an empty array succeeds with 0 == 0, as the empty cover
// needs. The file is closed and flushed when it goes out of scope on return, so another process
// can read the path right after the call.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The fake player's control interface.
QDBusInterface *control(QDBusConnection bus, const QString &name, QObject *parent)
{
    // Each call makes a new proxy that belongs to parent, so callers must not delete it.
    return new QDBusInterface(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("io.brimlet.FakeMprisPlayer"), bus, parent);
}
} // namespace

// Qt Test pairs slots by name: X_data builds the table, then X runs once for each row and reads
// its columns with QFETCH. Because the class is defined in a .cpp file, its moc output has to be
// included at the end of that file.
class TestMprisProvider : public QObject
{
    Q_OBJECT

    // A private bus, a provider on it and fake players started on demand.
    struct Fixture {
        // The order of these members matters. The connection comes from bus, and destruction runs
        // backwards: first the control proxies under parent, then the provider, then the
        // connection and the fetcher the provider was given, and the bus last.
        PrivateBus bus;
        ProcessFetcher network{QStringLiteral(BRIMLET_FETCH_HELPER)};
        QDBusConnection connection = bus.connection();
        // Borrowed from owned, which frees it.
        MprisNowPlayingProvider *provider = nullptr;
        std::unique_ptr<MprisNowPlayingProvider> owned;
        QObject parent;

        // Options are fixed at construction, and the provider is not loaded yet. A test can
        // therefore start its players before load(), to be found there, or after it, to see them
        // arrive.
        explicit Fixture(MprisNowPlayingProvider::Options options = {})
        {
            owned = std::make_unique<MprisNowPlayingProvider>(connection, &network, options);
            provider = owned.get();
        }
        // The full name is passed twice: to the player, as the name to take, and to startService
        // along with the program. "vlc" gives org.mpris.MediaPlayer2.vlc. The argument list is a
        // copy, so appending to it leaves the caller's list alone.
        bool start(const QString &suffix, QStringList args)
        {
            args << QStringLiteral("--name") << kPrefix + suffix;
            return bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER), args, kPrefix + suffix) != nullptr;
        }
        // Loading has two stages: load() says at once whether it worked, then the provider becomes
        // ready while the event loop runs. Asking between the two would test a provider that is
        // still starting.
        bool load()
        {
            if (!provider->load().loaded())
                return false;
            return QTest::qWaitFor([this] { return provider->isReady(); }, 5000);
        }
        QDBusInterface *player(const QString &suffix) { return control(connection, kPrefix + suffix, &parent); }
        // Turns the callback into a blocking call by running the event loop until the answer is
        // in, for at most 5 seconds. An empty optional means that no answer came, which is not the
        // same as an answer whose hasPlayer is false.
        std::optional<NowPlayingProvider::Answer> ask()
        {
            std::optional<NowPlayingProvider::Answer> result;
            provider->getNowPlayingInfo([&result](const NowPlayingProvider::Answer &a) { result = a; });
            if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000))
                return std::nullopt;
            return result;
        }
        // Each call fetches the fake's list afresh over the bus, so QTRY_COMPARE can repeat it
        // until late commands have arrived.
        QStringList commands(const QString &suffix)
        {
            QDBusReply<QStringList> reply = player(suffix)->call(QStringLiteral("Commands"));
            return reply.value();
        }
    };

private Q_SLOTS:
    // These slots need neither bus nor player: they call the Mpris functions directly. capsTexts
    // further down is of the same sort.
    void choosesPlayer_data();
    void choosesPlayer();
    void mapsPlayerProperties_data();
    void mapsPlayerProperties();
    void spotifyReportFromProperties_data();
    void spotifyReportFromProperties();

    void mapsAPlayerOnTheBus_data();
    void mapsAPlayerOnTheBus();
    void selectionFollowsPlayback();
    void commandsGoToTheChosenPlayer();
    void quittingPlayerIsNoticed();
    void serviceStopsWhenThePlayerQuits();
    void spotifyIsBridged();
    void artworkBehindArtUrl();
    void localArtworkFollowsItsFile();
    void artworkIsDecodedOncePerChange_data();
    void artworkIsDecodedOncePerChange();
    void artCacheIsBoundedByCountAndBytes_data();
    void artCacheIsBoundedByCountAndBytes();
    void largeArtworkIsDecodedScaledDown();
    void floodOfChangesIsCoalesced();
    void answersFromWhatThePlayerSignalled();
    void hugeTextsAreCut();
    void capsTexts_data();
    void capsTexts();
    void noBusFailsToLoad();
};

// A snapshot is a bus name, a status and two history numbers, where higher is later and zeros
// stand for a player that has not played. The rows set out the ranking: playing first, then
// history, then paused before stopped, then bus name.
void TestMprisProvider::choosesPlayer_data()
{
    QTest::addColumn<QList<PlayerSnapshot>>("players");
    QTest::addColumn<QString>("chosen");
    const QString a = kPrefix + QStringLiteral("a");
    const QString b = kPrefix + QStringLiteral("b");
    const QString c = kPrefix + QStringLiteral("c");
    const QString ctld = kPrefix + QStringLiteral("playerctld");

    // With nothing to choose from the result is an empty name.
    QTest::newRow("none") << QList<PlayerSnapshot>{} << QString();
    // A lone player is chosen even though it is stopped and has never played.
    QTest::newRow("one stopped") << QList<PlayerSnapshot>{{b, Status::Stopped, 0, 0}} << b;
    // Status outranks history: a has 5 and 6 against 1 and 1 for b, yet b wins because it is
    // playing.
    QTest::newRow("playing beats paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 5, 6}, {b, Status::Playing, 1, 1}} << b;
    QTest::newRow("latest to start playing wins")
        << QList<PlayerSnapshot>{{a, Status::Playing, 3, 3}, {b, Status::Playing, 2, 2}, {c, Status::Playing, 1, 1}}
        << a;
    // Here a would win by name, so only the higher numbers, 3 and 4 against 1 and 2, can make b
    // the choice.
    QTest::newRow("most recently playing among paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 1, 2}, {b, Status::Paused, 3, 4}} << b;
    // Once nothing plays, history comes before the difference between paused and stopped.
    QTest::newRow("recent stopped beats old paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 1, 2}, {b, Status::Stopped, 3, 4}} << b;
    // With equal history the status decides before the name does, or a would be chosen.
    QTest::newRow("no history: paused before stopped")
        << QList<PlayerSnapshot>{{a, Status::Stopped, 0, 0}, {b, Status::Paused, 0, 0}} << b;
    // The list runs c, a, b so that taking the first entry would give the wrong answer: the result
    // must not depend on input order.
    QTest::newRow("no history: bus name order")
        << QList<PlayerSnapshot>{{c, Status::Paused, 0, 0}, {a, Status::Paused, 0, 0}, {b, Status::Paused, 0, 0}} << a;
    // playerctld is a proxy that repeats other players, so counting it would show one player
    // twice. It has the better status and the higher numbers here and still has to lose.
    QTest::newRow("playerctld ignored") << QList<PlayerSnapshot>{{ctld, Status::Playing, 9, 9},
                                                                 {a, Status::Paused, 0, 0}}
                                        << a;
    QTest::newRow("only playerctld") << QList<PlayerSnapshot>{{ctld, Status::Playing, 1, 1}} << QString();
    QTest::newRow("not a player name") << QList<PlayerSnapshot>{{QStringLiteral("org.example.x"), Status::Playing, 1,
                                                                 1}}
                                       << QString();
}

void TestMprisProvider::choosesPlayer()
{
    QFETCH(QList<PlayerSnapshot>, players);
    QFETCH(QString, chosen);
    QCOMPARE(Mpris::choosePlayer(players), chosen);
}

// MPRIS gives times in microseconds, while NowPlayingInfo holds seconds, so each expected number
// is a millionth of the given one. Values of a wrong type or outside the range are expected as 0
// or empty text, without spoiling the other fields.
void TestMprisProvider::mapsPlayerProperties_data()
{
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("album");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    // Rate is 1.0 in each map built here, the paused ones included, so the playing flag can only
    // follow PlaybackStatus.
    const auto props = [](const QVariantMap &metadata, const QVariant &status, const QVariant &position) {
        QVariantMap p{{QStringLiteral("Metadata"), metadata},
                      {QStringLiteral("PlaybackStatus"), status},
                      {QStringLiteral("Rate"), 1.0}};
        // An invalid variant stands for a property the player does not offer, so the key is left
        // out rather than stored with an empty value.
        if (position.isValid())
            p.insert(QStringLiteral("Position"), position);
        return p;
    };
    const QString song = QStringLiteral("Song");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 180,000,000 microseconds become 180 seconds and 5,000,000 become 5. The two artists are
    // joined with a comma and a space.
    QTest::newRow("full, playing") << props({{QStringLiteral("xesam:title"), song},
                                             {QStringLiteral("xesam:artist"),
                                              QStringList{QStringLiteral("A"), QStringLiteral("B")}},
                                             {QStringLiteral("xesam:album"), QStringLiteral("LP")},
                                             {QStringLiteral("mpris:length"), qlonglong(180'000'000)}},
                                            QStringLiteral("Playing"), qlonglong(5'000'000))
                                   << song << QStringLiteral("A, B") << QStringLiteral("LP") << 180.0 << 5.0 << true;
    // Players differ in the types they send. Here the length is unsigned, the position a double
    // and the artist plain text instead of a list, and all three are accepted: 2,500,000 gives 2.5
    // and 1,000,000.0 gives 1.0.
    QTest::newRow("paused at rate 1, unsigned length, single artist")
        << props({{QStringLiteral("xesam:title"), song},
                  {QStringLiteral("xesam:artist"), QStringLiteral("Solo")},
                  {QStringLiteral("mpris:length"), qulonglong(2'500'000)}},
                 QStringLiteral("Paused"), 1'000'000.0)
        << song << QStringLiteral("Solo") << QString() << 2.5 << 1.0 << false;
    QTest::newRow("double and int lengths")
        << props({{QStringLiteral("mpris:length"), 3e6}}, QStringLiteral("Stopped"), int(2'000'000)) << QString()
        << QString() << QString() << 3.0 << 2.0 << false;
    QTest::newRow("64-bit length, unsigned position")
        << props({{QStringLiteral("mpris:length"), qlonglong(300'000'000)}}, QStringLiteral("Playing"), uint(7'000'000))
        << QString() << QString() << QString() << 300.0 << 7.0 << true;
    // A number is not turned into a title, nor text into a time. The playing flag still holds, so
    // one bad field does not cost the others.
    QTest::newRow("wrong types left out")
        << props({{QStringLiteral("xesam:title"), 7}, {QStringLiteral("mpris:length"), QStringLiteral("long")}},
                 QStringLiteral("Playing"), QStringLiteral("5"))
        << QString() << QString() << QString() << 0.0 << 0.0 << true;
    // "200" and "5" could be converted to numbers by QVariant, but are expected as 0, so the type
    // is checked before the value is read. A list is fine for the artist but not for the album,
    // and a status that is not text means not playing.
    QTest::newRow("wrong types everywhere")
        << props({{QStringLiteral("xesam:title"), 42},
                  {QStringLiteral("xesam:artist"), 5},
                  {QStringLiteral("xesam:album"), QStringList{QStringLiteral("LP")}},
                  {QStringLiteral("mpris:length"), QStringLiteral("200")}},
                 true, QStringLiteral("5"))
        << QString() << QString() << QString() << 0.0 << 0.0 << false;
    // A negative length becomes 0, not its absolute value, and a NaN position must not get
    // through: it would spoil each sum made with it later.
    QTest::newRow("negative, NaN") << props({{QStringLiteral("mpris:length"), qlonglong(-5'000'000)}},
                                            QStringLiteral("Playing"), nan)
                                   << QString() << QString() << QString() << 0.0 << 0.0 << true;
    // Both values are dropped to 0 rather than cut down to the largest time allowed. The next row
    // brackets the limit: 1e14 microseconds are 1e8 seconds and kept, 2e14 are 2e8 seconds and
    // dropped.
    QTest::newRow("infinite, huge") << props({{QStringLiteral("mpris:length"), inf}}, QStringLiteral("Playing"), 1e300)
                                    << QString() << QString() << QString() << 0.0 << 0.0 << true;
    // Past about three years a time is no time.
    QTest::newRow("beyond the bound") << props({{QStringLiteral("mpris:length"), 2e14}}, QStringLiteral("Playing"),
                                               1e14)
                                      << QString() << QString() << QString() << 0.0 << 1e8 << true;
    // Without any property at all the result is an empty, not playing record, not a failure.
    QTest::newRow("no metadata") << QVariantMap{} << QString() << QString() << QString() << 0.0 << 0.0 << false;
}

void TestMprisProvider::mapsPlayerProperties()
{
    QFETCH(QVariantMap, props);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QString, album);
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    const NowPlayingInfo info = Mpris::nowPlayingInfo(props);
    QCOMPARE(info.title, title);
    QCOMPARE(info.artist, artist);
    QCOMPARE(info.album, album);
    // QCOMPARE allows doubles a tiny relative difference, so the division by a million may round.
    // Where 0.0 is expected that margin vanishes, and the value must be exactly zero.
    QCOMPARE(info.duration, duration);
    QCOMPARE(info.elapsedAtFetch, elapsed);
    QCOMPARE(info.isPlaying, playing);
    // The mapping only reads properties. It leaves the artwork and the fetch time null, so its
    // caller has to supply them.
    QVERIFY(info.artwork.isNull());
    QVERIFY(info.fetchTimestamp.isNull());
}

// Two limits meet here: a text holds at most 1000 UTF-16 units, and at most the first 100 artists
// are used.
void TestMprisProvider::capsTexts_data()
{
    QTest::addColumn<QVariant>("title");
    QTest::addColumn<QVariant>("artist");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedArtist");
    const QString x1000 = QStringLiteral("x").repeated(1000);
    const QString note = QStringLiteral("\U0001F3B5"); // two UTF-16 units
    // The artists are "0" to "149". The first 100 come to 190 digits and 99 separators of two
    // units, 388 units in all, so in the row using them only the limit on the count can take
    // effect, not the one on length.
    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << QString::number(i);
    QStringList first100 = many.mid(0, 100);

    QTest::newRow("short") << QVariant(QStringLiteral("Song")) << QVariant(QStringLiteral("Band"))
                           << QStringLiteral("Song") << QStringLiteral("Band");
    QTest::newRow("exactly 1000") << QVariant(x1000) << QVariant(x1000) << x1000 << x1000;
    // The artist here is a list with one overlong entry, so the cut has to work on lists as well
    // as on plain text.
    QTest::newRow("1001 cut") << QVariant(x1000 + QLatin1Char('y')) << QVariant(QStringList{x1000 + QLatin1Char('y')})
                              << x1000 << x1000;
    // 999 letters and one character of two units make 1001. Cutting at 1000 would leave half of
    // the surrogate pair, which is not valid text, so the whole character goes and 999 units
    // remain.
    QTest::newRow("no half character at the cut")
        << QVariant(QStringLiteral("x").repeated(999) + note) << QVariant(QString())
        << QStringLiteral("x").repeated(999) << QString();
    QTest::newRow("first 100 artists") << QVariant(QStringLiteral("S")) << QVariant(many) << QStringLiteral("S")
                                       << first100.join(QStringLiteral(", "));
    // Each artist fits by itself, but joined they make 1000 + 2 + 1 = 1003 units. The limit
    // applies to the joined text, so the separator and "B" are cut off.
    QTest::newRow("joined artists cut") << QVariant(QStringLiteral("S"))
                                        << QVariant(QStringList{x1000, QStringLiteral("B")}) << QStringLiteral("S")
                                        << x1000;
}

void TestMprisProvider::capsTexts()
{
    QFETCH(QVariant, title);
    QFETCH(QVariant, artist);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedArtist);
    // The album gets the same value as the title, so one expected text covers both.
    const QVariantMap props{{QStringLiteral("Metadata"),
                             QVariantMap{{QStringLiteral("xesam:title"), title},
                                         {QStringLiteral("xesam:artist"), artist},
                                         {QStringLiteral("xesam:album"), title}}}};
    const NowPlayingInfo info = Mpris::nowPlayingInfo(props);
    QCOMPARE(info.title, expectedTitle);
    QCOMPARE(info.album, expectedTitle);
    QCOMPARE(info.artist, expectedArtist);
    // There is no PlaybackStatus in this map, so the report is of the stopped kind. Its texts must
    // be cut all the same.
    const SpotifyReport spotify = Mpris::spotifyReport(props);
    QCOMPARE(spotify.record.title, expectedTitle);
    QCOMPARE(spotify.record.artist, expectedArtist);
}

// A report is one of three kinds: track, stopped or untitled. Only a track carries a duration, a
// position and possibly a playing flag; for the other two they are expected as zero and false,
// even where the player supplied them.
void TestMprisProvider::spotifyReportFromProperties_data()
{
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    using Kind = SpotifyReport::Kind;
    const QString song = QStringLiteral("Spot");
    // An invalid variant leaves its key out, so {} in a row means absent. Metadata itself is put
    // in regardless, if need be as an empty map.
    const auto props = [](const QVariant &status, const QVariant &title, const QVariant &length,
                          const QVariant &position) {
        QVariantMap metadata;
        if (title.isValid())
            metadata.insert(QStringLiteral("xesam:title"), title);
        if (length.isValid())
            metadata.insert(QStringLiteral("mpris:length"), length);
        QVariantMap p{{QStringLiteral("Metadata"), metadata}};
        if (status.isValid())
            p.insert(QStringLiteral("PlaybackStatus"), status);
        if (position.isValid())
            p.insert(QStringLiteral("Position"), position);
        return p;
    };
    const QString playing = QStringLiteral("Playing");
    QTest::newRow("playing") << props(playing, song, qlonglong(200'000'000), 7'500'000.0) << int(Kind::track) << playing
                             << song << 200.0 << 7.5 << true;
    // Guards the small end and fractions: 500,000 microseconds must give 0.5 seconds, not be
    // rounded to 0 or 1, and 12,500,000 give 12.5.
    QTest::newRow("500 ms, 12.5 s") << props(playing, song, qulonglong(500'000), qlonglong(12'500'000))
                                    << int(Kind::track) << playing << song << 0.5 << 12.5 << true;
    QTest::newRow("paused") << props(QStringLiteral("Paused"), song, 180e6, 3e6) << int(Kind::track)
                            << QStringLiteral("Paused") << song << 180.0 << 3.0 << false;
    QTest::newRow("absent numbers") << props(playing, song, {}, {}) << int(Kind::track) << playing << song << 0.0 << 0.0
                                    << true;
    // "500" is not parsed as a number. The title and status are good, so the report stays a track,
    // just one without times.
    QTest::newRow("text numbers") << props(playing, song, QStringLiteral("500"), QStringLiteral("1"))
                                  << int(Kind::track) << playing << song << 0.0 << 0.0 << true;
    QTest::newRow("bogus numbers") << props(playing, song, 1e300, std::numeric_limits<double>::quiet_NaN())
                                   << int(Kind::track) << playing << song << 0.0 << 0.0 << true;
    QTest::newRow("negative") << props(playing, song, qlonglong(-1'000'000), qlonglong(-4'000'000)) << int(Kind::track)
                              << playing << song << 0.0 << 0.0 << true;
    // 55 hours: a long mix, not a bogus number.
    QTest::newRow("55 hours") << props(playing, song, qlonglong(200'000'000'000), qlonglong(60'000'000))
                              << int(Kind::track) << playing << song << 200000.0 << 60.0 << true;
    // Without a status Spotify is taken as stopped.
    QTest::newRow("no status") << props({}, song, {}, {}) << int(Kind::stopped) << QStringLiteral("Stopped") << song
                               << 0.0 << 0.0 << false;
    // A status that is not text is treated like a missing one.
    QTest::newRow("status not text") << props(1, song, {}, {}) << int(Kind::stopped) << QStringLiteral("Stopped")
                                     << song << 0.0 << 0.0 << false;
    // Stopped wins over a title, and its numbers are not read.
    QTest::newRow("stopped with title") << props(QStringLiteral("Stopped"), song, qlonglong(5'000'000'000), 1e6)
                                        << int(Kind::stopped) << QStringLiteral("Stopped") << song << 0.0 << 0.0
                                        << false;
    // The player says it is playing and gives a length of 5 seconds, but with no title there is no
    // track to show. The state text is kept as sent, while the playing flag is false and the
    // duration 0.
    QTest::newRow("no title") << props(playing, {}, qlonglong(5'000'000), {}) << int(Kind::untitled) << playing
                              << QString() << 0.0 << 0.0 << false;
    // A title of the wrong type counts as no title, so 42 does not turn up as text.
    QTest::newRow("title not text") << props(playing, 42, {}, {}) << int(Kind::untitled) << playing << QString() << 0.0
                                    << 0.0 << false;
    QTest::newRow("overlong title") << props(playing, QString(5000, u'x'), {}, {}) << int(Kind::track) << playing
                                    << QString(NowPlayingLimits::MaxTextLength, u'x') << 0.0 << 0.0 << true;
}

void TestMprisProvider::spotifyReportFromProperties()
{
    QFETCH(QVariantMap, props);
    QFETCH(int, kind);
    QFETCH(QString, state);
    QFETCH(QString, title);
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    const SpotifyReport r = Mpris::spotifyReport(props);
    // The table stores the kind as an int, so both sides are compared as ints.
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.state, state);
    QCOMPARE(r.record.title, title);
    QCOMPARE(r.record.duration, duration);
    QCOMPARE(r.record.elapsedAtFetch, elapsed);
    QCOMPARE(r.record.isPlaying, playing);

    // Artist and album come with every kind.
    props.insert(QStringLiteral("Metadata"),
                 QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Spot")},
                             {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("X"), QStringLiteral("Y")}},
                             {QStringLiteral("xesam:album"), QStringLiteral("LP")}});
    // Only Metadata was replaced in the fetched copy. The row's own PlaybackStatus is still there,
    // so the names are checked for playing, paused and stopped players alike.
    const SpotifyReport withNames = Mpris::spotifyReport(props);
    QCOMPARE(withNames.record.artist, QStringLiteral("X, Y"));
    QCOMPARE(withNames.record.album, QStringLiteral("LP"));
}

// The rows are named after the D-Bus type codes the values travel as: x and t are signed and
// unsigned 64-bit integers, i and u the 32-bit ones, d a double, s a string and as a list of
// strings.
void TestMprisProvider::mapsAPlayerOnTheBus_data()
{
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("artist");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("artists");
    QTest::newRow("x, as") << QVariant(qlonglong(180'000'000))
                           << QVariant(QStringList{QStringLiteral("A"), QStringLiteral("B")}) << 180.0
                           << QStringLiteral("A, B");
    QTest::newRow("t, s") << QVariant(qulonglong(90'000'000)) << QVariant(QStringLiteral("Solo")) << 90.0
                          << QStringLiteral("Solo");
    QTest::newRow("d") << QVariant(1.5e6) << QVariant(QStringList{QStringLiteral("A")}) << 1.5 << QStringLiteral("A");
    // An empty artist list must come out as empty text.
    QTest::newRow("i") << QVariant(int(4'000'000)) << QVariant(QStringList{}) << 4.0 << QString();
    QTest::newRow("u") << QVariant(uint(6'000'000)) << QVariant(QStringList{QStringLiteral("A")}) << 6.0
                       << QStringLiteral("A");
}

void TestMprisProvider::mapsAPlayerOnTheBus()
{
    QFETCH(QVariant, length);
    QFETCH(QVariant, artist);
    QFETCH(double, duration);
    QFETCH(QString, artists);
    Fixture f;
    QVERIFY(f.bus.isRunning());
    // Paused, so the position stands still and can be compared with exactly 7.0 further down. A
    // playing one would have moved on by the time of the answer.
    QVERIFY(f.start(QStringLiteral("vlc"),
                    {QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--position"),
                     QStringLiteral("7000000")}));
    QVERIFY(f.load());
    const QVariantMap metadata{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                               {QStringLiteral("xesam:album"), QStringLiteral("LP")},
                               {QStringLiteral("xesam:artist"), artist},
                               {QStringLiteral("mpris:length"), length}};
    // Values in the map are sent as variants, so each keeps the type its row gave it. The call
    // blocks until the fake has replied, so the new metadata is in place before the provider is
    // asked.
    QDBusReply<void> set = f.player(QStringLiteral("vlc"))->call(QStringLiteral("SetMetadata"), metadata);
    QVERIFY2(set.isValid(), qPrintable(set.error().message()));
    const auto answer = f.ask();
    // The first check is that an answer came at all, the second that it speaks of a player.
    QVERIFY(answer);
    QVERIFY(answer->hasPlayer);
    const NowPlayingInfo &info = answer->info;
    QCOMPARE(info.title, QStringLiteral("Song"));
    QCOMPARE(info.album, QStringLiteral("LP"));
    QCOMPARE(info.artist, artists);
    QCOMPARE(info.duration, duration);
    QCOMPARE(info.elapsedAtFetch, 7.0);
    QVERIFY(!info.isPlaying); // paused, although the fake keeps Rate at 1
}

void TestMprisProvider::selectionFollowsPlayback()
{
    Fixture f;
    // b is started before a, so that the order of starting and the order of names differ. If a is
    // chosen at first, the name decided.
    QVERIFY(f.start(QStringLiteral("b"),
                    {QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--title"),
                     QStringLiteral("B song")}));
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--title"),
                     QStringLiteral("A song")}));
    // The proxy is the only one playing, so it would be chosen at once if it counted.
    QVERIFY(f.start(QStringLiteral("playerctld"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Proxy")}));
    QVERIFY(f.load());
    const QString a = kPrefix + QStringLiteral("a");
    const QString b = kPrefix + QStringLiteral("b");
    // Nothing has played yet: bus name order; the proxy never counts.
    QTRY_COMPARE(f.provider->currentPlayer(), a);
    auto answer = f.ask();
    QVERIFY(answer);
    QCOMPARE(answer->info.title, QStringLiteral("A song"));

    f.player(QStringLiteral("b"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    // Each choice is waited for before the next call. This fixes the order in which the provider
    // learns of the starts, which the later steps depend on: a has to be seen starting after b.
    QTRY_COMPARE(f.provider->currentPlayer(), b);
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_COMPARE(f.provider->currentPlayer(), a); // the latest to start playing
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    QTRY_COMPARE(f.provider->currentPlayer(), b); // the one still playing
    f.player(QStringLiteral("b"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Stopped"));
    QTRY_COMPARE(f.provider->currentPlayer(), b); // most recently playing, though stopped
    // The title shows that answers come from the chosen player too, not only that its name is
    // reported.
    answer = f.ask();
    QVERIFY(answer);
    QCOMPARE(answer->info.title, QStringLiteral("B song"));
}

void TestMprisProvider::commandsGoToTheChosenPlayer()
{
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Paused")}));
    QVERIFY(f.start(QStringLiteral("b"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    QVERIFY(f.load());
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("b"));
    // Seven codes go out and five calls are expected at the player, in the order of sending. The
    // other two codes must cause no call, and must not keep the rest from getting through.
    for (quint32 command : {2u, 4u, 5u, 0u, 1u, 45u, 3u})
        f.provider->sendCommand(static_cast<PlaybackCommand>(command));
    QTRY_COMPARE(f.commands(QStringLiteral("b")),
                 (QStringList{QStringLiteral("PlayPause"), QStringLiteral("Next"), QStringLiteral("Previous"),
                              QStringLiteral("Play"), QStringLiteral("Pause")}));
    // Checked only after the full list has reached b, so it covers the whole series.
    QVERIFY(f.commands(QStringLiteral("a")).isEmpty());

    // The choice is made again at each command.
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("a"));
    // The list of a then holds this one command and nothing from before the switch.
    f.provider->sendCommand(PlaybackCommand::nextTrack);
    QTRY_COMPARE(f.commands(QStringLiteral("a")), QStringList{QStringLiteral("Next")});
}

void TestMprisProvider::quittingPlayerIsNoticed()
{
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--title"),
                     QStringLiteral("A song")}));
    QVERIFY(f.start(QStringLiteral("b"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("B song")}));
    QVERIFY(f.load());
    f.provider->startChangeReports();
    // The spy has to be in place before a player quits, or the note about it could be missed.
    QSignalSpy notes(f.provider, &NowPlayingProvider::changed);
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("b"));
    f.player(QStringLiteral("b"))->call(QStringLiteral("Quit"));
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("a"));
    // Other kinds of change may be reported around the same time, so the notes are searched for
    // one of the players kind instead of looking at the last.
    QTRY_VERIFY(std::any_of(notes.cbegin(), notes.cend(), [](const QList<QVariant> &args) {
        return args.at(0).value<NowPlayingProvider::Change>() == NowPlayingProvider::Change::players;
    }));
    f.player(QStringLiteral("a"))->call(QStringLiteral("Quit"));
    QTRY_VERIFY(f.provider->currentPlayer().isEmpty());
    // With no player left the provider still answers instead of staying silent. The answer says
    // there is no player, and nothing of the last track is left in it.
    const auto answer = f.ask();
    QVERIFY(answer);
    QVERIFY(!answer->hasPlayer);
    QVERIFY(answer->info.title.isEmpty() && answer->info.artist.isEmpty() && answer->info.artwork.isNull());
    QCOMPARE(answer->info.duration, 0.0);
}

void TestMprisProvider::serviceStopsWhenThePlayerQuits()
{
    PrivateBus bus;
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), kPrefix + QStringLiteral("a"), QStringLiteral("--status"),
                              QStringLiteral("Playing"), QStringLiteral("--title"), QStringLiteral("Song"),
                              QStringLiteral("--artist"), QStringLiteral("Band")},
                             kPrefix + QStringLiteral("a")));
    // Has to exist before the service does, since the line looked for below is logged as soon as
    // the first track arrives.
    LogCapture log;
    NowPlayingService::Options options;
    options.pollIntervalMs = 50;
    // The player announces no artwork, so the provider can do without a fetcher here.
    NowPlayingService service(new MprisNowPlayingProvider(bus.connection(), nullptr), nullptr, options);
    QTRY_COMPARE(service.title(), QStringLiteral("Song"));
    QVERIFY(service.isPlaying());
    QVERIFY(log.count(QStringLiteral("MPRIS → \"Song\" by \"Band\" playing=true")) >= 1);

    // Play/pause reaches the player, and its new state comes back.
    service.sendCommand(NowPlayingService::PlaybackCommand::togglePlayPause);
    // The command only goes out to the player. The flag turns once the player's new state has come
    // back, hence the wait.
    QTRY_VERIFY(!service.isPlaying());
    QDBusInterface player(kPrefix + QStringLiteral("a"), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("io.brimlet.FakeMprisPlayer"), bus.connection());
    // Playing again before it quits, so that the change to not playing below can only come from
    // the player leaving.
    player.call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_VERIFY(service.isPlaying());
    player.call(QStringLiteral("Quit"));
    QTRY_VERIFY(!service.isPlaying());
    // The service keeps the last title when its player goes and only drops the playing flag,
    // although the provider's own answer is empty by then.
    QCOMPARE(service.title(), QStringLiteral("Song"));
}

void TestMprisProvider::spotifyIsBridged()
{
    Fixture f;
    QVERIFY(f.load());
    // No player is on the bus yet and the spy already listens, so the very first report, caused by
    // Spotify appearing, is caught as well.
    QSignalSpy reports(f.provider, &NowPlayingProvider::spotifyPlaybackStateChanged);
    QVERIFY(f.start(QStringLiteral("spotify"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Spot"), QStringLiteral("--artist"), QStringLiteral("Band"),
                     QStringLiteral("--album"), QStringLiteral("LP"), QStringLiteral("--length"),
                     QStringLiteral("200000000"), QStringLiteral("--position"), QStringLiteral("12500000")}));
    // Reads the newest report. The list must not be empty, so each use comes after a wait for at
    // least one.
    const auto last = [&reports] { return reports.last().at(0).value<SpotifyReport>(); };
    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(int(last().kind), int(SpotifyReport::Kind::track));
    QCOMPARE(last().state, QStringLiteral("Playing"));
    QCOMPARE(last().record.title, QStringLiteral("Spot"));
    QCOMPARE(last().record.artist, QStringLiteral("Band"));
    QCOMPARE(last().record.album, QStringLiteral("LP"));
    // 200,000,000 microseconds of length and 12,500,000 of position, as given on the command line.
    QCOMPARE(last().record.duration, 200.0);
    QCOMPARE(last().record.elapsedAtFetch, 12.5);
    QVERIFY(last().record.isPlaying);

    // Emptied so that the wait below can only be ended by a report made after the pause.
    reports.clear();
    f.player(QStringLiteral("spotify"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(last().state, QStringLiteral("Paused"));
    QVERIFY(!last().record.isPlaying);

    // Another player does not speak for Spotify.
    reports.clear();
    QVERIFY(f.start(QStringLiteral("vlc"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    f.player(QStringLiteral("vlc"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    // That nothing comes cannot be waited for, so a wrong report gets 200 ms to show up.
    QTest::qWait(200);
    QVERIFY(reports.isEmpty());

    // Leaving the bus counts as stopping. The title is empty then, unlike that of a Spotify that
    // is stopped but still on the bus, which keeps it.
    f.player(QStringLiteral("spotify"))->call(QStringLiteral("Quit"));
    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(int(last().kind), int(SpotifyReport::Kind::stopped));
    QCOMPARE(last().state, QStringLiteral("Stopped"));
    QVERIFY(last().record.title.isEmpty());
}

void TestMprisProvider::artworkBehindArtUrl()
{
    QTemporaryDir dir;
    const QByteArray png = pngBytes(Qt::blue);
    const QString small = dir.filePath(QStringLiteral("cover.png"));
    QVERIFY(writeFile(small, png));
    const QString big = dir.filePath(QStringLiteral("big.png"));
    // The padding follows a complete PNG, so the image would decode if the file were read. Only
    // its size, above the limit of 2048 bytes set below, can keep it from being shown.
    QVERIFY(writeFile(big, png + QByteArray(4096, 'x')));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which nobody
    // does here. A provider that simply opened it would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString garbage = dir.filePath(QStringLiteral("garbage.png"));
    QVERIFY(writeFile(garbage, "not an image"));
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    QVERIFY(writeFile(empty, {}));

    LoopbackHttpServer http;
    QVERIFY(http.listen());
    http.setResponse(QStringLiteral("/cover.png"), {200, "image/png", png, 0});
    http.setResponse(QStringLiteral("/big.png"), {200, "image/png", png + QByteArray(4096, 'x'), 0});

    MprisNowPlayingProvider::Options options;
    // Files and downloads have limits of their own; both are set low so that the padded image
    // exceeds them while the plain one fits.
    options.maxFileBytes = 2048;
    options.maxDownloadBytes = 2048;
    Fixture f(options);
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    QVERIFY(f.load());

    // A data: address carries the image itself, either as base64 or percent-encoded. Both forms
    // have to work.
    const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const QString percentUrl = QStringLiteral("data:image/png,") + QString::fromLatin1(png.toPercentEncoding());
    // An address that is refused must still lead to an answer, only without an image. Among them
    // is /dev/zero, which has no end, so reading until the end would not finish.
    const struct {
        QString url;
        bool shown;
    } cases[] = {
        {QUrl::fromLocalFile(small).toString(), true},
        {QUrl::fromLocalFile(big).toString(), false}, // over the cap
        {QUrl::fromLocalFile(fifo).toString(), false}, // not a regular file
        {QStringLiteral("file:///dev/zero"), false},
        {QUrl::fromLocalFile(garbage).toString(), false},
        {QUrl::fromLocalFile(empty).toString(), false},
        {http.baseUrl().toString() + QStringLiteral("/cover.png"), true},
        {http.baseUrl().toString() + QStringLiteral("/big.png"), false},
        {dataUrl, true},
        {percentUrl, true},
        // The cap holds for what a data: address carries, too.
        {QStringLiteral("data:image/png;base64,")
             + QString::fromLatin1(QByteArray(png + QByteArray(4096, 'x')).toBase64()),
         false},
        {QStringLiteral("data:image/png;base64,!!!!"), false},
        {QStringLiteral("data:image/png;base64,"), false},
        {QStringLiteral("ftp://127.0.0.1/cover.png"), false},
    };
    // Each change is asked for once its signal is in, as the service does.
    f.provider->startChangeReports();
    QSignalSpy changes(f.provider, &NowPlayingProvider::changed);
    for (const auto &c : cases) {
        // Counted before the call, because the signal may already come in while the call waits for
        // its reply. Neighbouring cases have different addresses, so each one is a real change.
        const qsizetype seen = changes.size();
        f.player(QStringLiteral("a"))
            ->call(QStringLiteral("SetMetadata"),
                   QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                               {QStringLiteral("mpris:artUrl"), c.url}});
        QTRY_VERIFY(changes.size() > seen);
        const auto answer = f.ask();
        // The data: addresses are long, so only the first 80 characters go into the message.
        QVERIFY2(answer, qPrintable(c.url.left(80)));
        const QImage art = answer->info.artwork;
        // True when there is an image exactly where one is expected, so it catches a missing cover
        // and an unwanted one alike.
        QVERIFY2(art.isNull() != c.shown, qPrintable(c.url.left(80)));
        if (c.shown)
            QCOMPARE(art.pixelColor(1, 1), QColor(Qt::blue));
    }
    // Remote art is remembered: asking again downloads and decodes nothing.
    const int requests = http.requestCount(QStringLiteral("/cover.png"));
    // Taken after the loop, in which this cover was downloaded once already and other covers were
    // decoded after it.
    const int decodes = NowPlayingArtwork::decodeCount();
    const QString coverUrl = http.baseUrl().toString() + QStringLiteral("/cover.png");
    const qsizetype seen = changes.size();
    f.player(QStringLiteral("a"))
        ->call(QStringLiteral("SetMetadata"),
               QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                           {QStringLiteral("mpris:artUrl"), coverUrl}});
    // The last case was the ftp address, so going back to the cover is a change and is signalled.
    // The provider has to look the image up again and find it in its cache.
    QTRY_VERIFY(changes.size() > seen);
    QVERIFY(f.ask());
    QCOMPARE(http.requestCount(QStringLiteral("/cover.png")), requests);
    QCOMPARE(NowPlayingArtwork::decodeCount(), decodes);
}

void TestMprisProvider::localArtworkFollowsItsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    Fixture f;
    // The address is announced while the file does not exist yet.
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Song"), QStringLiteral("--art-url"), QUrl::fromLocalFile(path).toString()}));
    QVERIFY(f.load());
    // Each call is a full request to the provider. A missing answer and an answer without artwork
    // both give a null image.
    const auto art = [&f]() -> QImage {
        const auto answer = f.ask();
        return answer ? answer->info.artwork : QImage();
    };

    // Announced before it is written: nothing yet, and nothing remembered.
    QVERIFY(art().isNull());
    QVERIFY(writeFile(path, pngBytes(Qt::red)));
    // The player has signalled nothing since the file was written, so the provider must look for
    // the file anew at each request. Had it remembered the miss, the cover would stay away.
    QCOMPARE(art().pixelColor(0, 0), QColor(Qt::red));
    const int decodes = NowPlayingArtwork::decodeCount();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(art().pixelColor(0, 0), QColor(Qt::red));
    // The file did not change during the three requests, so they are served from the image already
    // decoded.
    QCOMPARE(NowPlayingArtwork::decodeCount(), decodes);

    // The player writes a new cover under the same name.
    QVERIFY(writeFile(path, pngBytes(Qt::green, 5)));
    // Again without a signal from the player. That the address is the same is no proof that the
    // image is, so the change has to be noticed from the file, at the cost of exactly one decode.
    QCOMPARE(art().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(NowPlayingArtwork::decodeCount(), decodes + 1);
    QVERIFY(QFile::remove(path));
    // Once its file is gone a cover is no longer shown, even though it had been decoded before.
    QVERIFY(art().isNull());
}

void TestMprisProvider::artworkIsDecodedOncePerChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("http") << QStringLiteral("http");
    QTest::newRow("data") << QStringLiteral("data");
}

void TestMprisProvider::artworkIsDecodedOncePerChange()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    LoopbackHttpServer http;
    QVERIFY(http.listen());
    // Puts the image where its kind of address needs it and returns that address. It runs while
    // the arguments of a call are built, so the image is in place before the player announces it.
    // For data: nothing is stored, since the address holds the image.
    const auto urlFor = [&](const QString &name, const QByteArray &png) -> QString {
        if (kind == QLatin1String("file")) {
            writeFile(dir.filePath(name), png);
            return QUrl::fromLocalFile(dir.filePath(name)).toString();
        }
        if (kind == QLatin1String("http")) {
            http.setResponse(QLatin1Char('/') + name, {200, "image/png", png, 0});
            return http.baseUrl().toString() + QLatin1Char('/') + name;
        }
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    };
    PrivateBus bus;
    const QString name = kPrefix + QStringLiteral("art");
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), name, QStringLiteral("--status"), QStringLiteral("Playing"),
                              QStringLiteral("--title"), QStringLiteral("Song"), QStringLiteral("--art-url"),
                              urlFor(QStringLiteral("red.png"), pngBytes(Qt::red))},
                             name));
    // Declared before the service, so it is destroyed after it and stays valid for as long as the
    // provider may use it.
    ProcessFetcher network{QStringLiteral(BRIMLET_FETCH_HELPER)};
    NowPlayingService::Options options;
    options.pollIntervalMs = 20;
    // Read before the service exists, so that its first decode is counted.
    const int before = NowPlayingArtwork::decodeCount();
    NowPlayingService service(new MprisNowPlayingProvider(bus.connection(), &network), nullptr, options);
    QSignalSpy answers(&service, &NowPlayingService::nowPlayingChanged);
    QTRY_VERIFY(service.hasArtwork());
    QCOMPARE(service.artwork().pixelColor(0, 0), QColor(Qt::red));
    // Copies of a QImage that share their data have the same cache key, while an image decoded
    // again gets a new one. The key thus tells whether views are given the very same image.
    const qint64 shown = service.artwork().cacheKey();
    // A dozen polls later: still the one image, decoded once.
    QTRY_VERIFY(answers.size() >= 12);
    // Twelve answers and one decode: polling alone must not decode anything.
    QCOMPARE(NowPlayingArtwork::decodeCount() - before, 1);
    QCOMPARE(service.artwork().cacheKey(), shown);

    // New artwork is decoded once more, and only once.
    QDBusInterface player(name, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("io.brimlet.FakeMprisPlayer"),
                          bus.connection());
    player.call(QStringLiteral("SetMetadata"),
                QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Other")},
                            {QStringLiteral("mpris:artUrl"), urlFor(QStringLiteral("blue.png"), pngBytes(Qt::blue))}});
    QTRY_COMPARE(service.artwork().pixelColor(0, 0), QColor(Qt::blue));
    // Emptied once blue is shown, so that the next dozen answers all belong to the new cover.
    answers.clear();
    QTRY_VERIFY(answers.size() >= 12);
    // One decode for red and one for blue since the first reading.
    QCOMPARE(NowPlayingArtwork::decodeCount() - before, 2);
}

void TestMprisProvider::artCacheIsBoundedByCountAndBytes_data()
{
    // Covers of 40 x 40 decode to 6,400 bytes each.
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("firstKept");
    // Three covers need 19,200 bytes, far below the 1,048,576 allowed, and 3 is below the count of
    // 8, so neither limit is reached.
    QTest::newRow("room for all") << 8 << qint64(1 << 20) << true;
    QTest::newRow("two by count") << 2 << qint64(1 << 20) << false;
    // Exactly 12,800 bytes, so two covers fill the cache to the last byte and must both still fit.
    QTest::newRow("two by bytes") << 8 << qint64(2 * 6400) << false;
    // Not even one cover of 6,400 bytes fits, so the provider has to show covers it cannot cache.
    QTest::newRow("less than one") << 8 << qint64(100) << false;
}

// Three covers in turn, then back: the second one is still cached (except
// where not even one more fits), the first one only where count and bytes
// leave room for three.
void TestMprisProvider::artCacheIsBoundedByCountAndBytes()
{
    QFETCH(int, count);
    QFETCH(qint64, bytes);
    QFETCH(bool, firstKept);
    QTemporaryDir dir;
    const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
    QStringList urls;
    // Each cover has its own path and colour, so the address selects the cache entry and the
    // colour shows which one came back.
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.filePath(QStringLiteral("cover%1.png").arg(i));
        QVERIFY(writeFile(path, pngBytes(colours[i], 40)));
        urls << QUrl::fromLocalFile(path).toString();
    }
    MprisNowPlayingProvider::Options options;
    options.artCacheSize = count;
    options.artCacheBytes = bytes;
    Fixture f(options);
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Song"), QStringLiteral("--art-url"), urls[0]}));
    QVERIFY(f.load());
    // Makes the player show a cover and waits until the provider delivers it. For the first cover
    // the address is empty and no call is made, since the player was started with it. The number
    // in the title makes each change a different track.
    const auto show = [&f](int i, const QString &url, Qt::GlobalColor colour) {
        if (i > 0 || !url.isEmpty())
            f.player(QStringLiteral("a"))
                ->call(QStringLiteral("SetMetadata"),
                       QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song %1").arg(i)},
                                   {QStringLiteral("mpris:artUrl"), url}});
        // The first request may be answered before the change has reached the provider, so a wrong
        // colour only means asking again.
        return QTest::qWaitFor(
            [&] {
                const auto answer = f.ask();
                const QImage art = answer ? answer->info.artwork : QImage();
                return !art.isNull() && art.pixelColor(0, 0) == QColor(colour);
            },
            5000);
    };
    for (int i = 0; i < 3; ++i)
        QVERIFY(show(i, i ? urls[i] : QString(), colours[i]));
    // By now covers 0, 1 and 2 have been shown in that order. A cache with room for two has
    // dropped 0 when 2 came in and holds 1 and 2.
    int decodes = NowPlayingArtwork::decodeCount();
    QVERIFY(show(3, urls[1], colours[1]));
    // Cover 1 is expected from the cache in the rows with 1 MiB or 12,800 bytes. With 100 bytes
    // nothing could be kept, so it is decoded again.
    QCOMPARE(NowPlayingArtwork::decodeCount() - decodes, bytes < 6400 ? 1 : 0);
    decodes = NowPlayingArtwork::decodeCount();
    QVERIFY(show(4, urls[0], colours[0]));
    // Cover 0 costs a decode wherever it was dropped. Only with room for all three does going back
    // to it cost nothing.
    QCOMPARE(NowPlayingArtwork::decodeCount() - decodes, firstKept ? 0 : 1);
}

// A cover larger than any view is decoded at the bounded size, its aspect
// kept; a small one as it is.
void TestMprisProvider::largeArtworkIsDecodedScaledDown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    // Twice as wide as high, so the longer side is expected at MaxSide and the other at half of
    // it.
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(big.save(path, "PNG"));
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Song"), QStringLiteral("--art-url"), QUrl::fromLocalFile(path).toString()}));
    QVERIFY(f.load());
    const auto answer = f.ask();
    QVERIFY(answer);
    const QImage art = answer->info.artwork;
    QCOMPARE(art.size(), QSize(NowPlayingArtwork::MaxSide, NowPlayingArtwork::MaxSide / 2));
    // Taken from the middle, to show that the scaled image holds the cover's content and not just
    // the right size.
    QCOMPARE(art.pixelColor(art.width() / 2, art.height() / 2), QColor(Qt::red));
    // Below the bound the size stays as it is: small covers are not enlarged.
    QCOMPARE(NowPlayingArtwork::decode(pngBytes(Qt::blue, 40)).size(), QSize(40, 40));
}

void TestMprisProvider::floodOfChangesIsCoalesced()
{
    PrivateBus bus;
    const QString name = kPrefix + QStringLiteral("flood");
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), name, QStringLiteral("--status"), QStringLiteral("Playing"),
                              QStringLiteral("--title"), QStringLiteral("Song")},
                             name));
    NowPlayingService::Options options;
    options.pollIntervalMs = 60000; // only the player's signals ask
    // The start-up retry is put off as well, so that no timer adds reads to the count.
    options.startupRetryMs = 60000;
    NowPlayingService service(new MprisNowPlayingProvider(bus.connection(), nullptr), nullptr, options);
    QTRY_COMPARE(service.title(), QStringLiteral("Song"));
    QDBusInterface player(name, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("io.brimlet.FakeMprisPlayer"),
                          bus.connection());
    // Read once the first title is in, so that what the provider read while starting is left out.
    const int before = QDBusReply<int>(player.call(QStringLiteral("MetadataReads"))).value();

    QVERIFY(QDBusReply<void>(player.call(QStringLiteral("Flood"), 2000)).isValid());
    // Changes may be skipped on the way, but the last one must get through, or the service would
    // go on showing an old title.
    QTRY_COMPARE(service.title(), QStringLiteral("Flood 2000"));
    // Leaves time for a read still under way, so that it is counted too.
    QTest::qWait(100);
    // The lower bound shows that the new title really was read from the player, the upper one that
    // 2000 changes did not cause 2000 reads.
    const int reads = QDBusReply<int>(player.call(QStringLiteral("MetadataReads"))).value() - before;
    // One GetAll at a time, one refresh per event-loop turn: a handful,
    // not one per signal.
    QVERIFY2(reads >= 1 && reads <= 20, qPrintable(QString::number(reads)));
}

void TestMprisProvider::answersFromWhatThePlayerSignalled()
{
    MprisNowPlayingProvider::Options options;
    // Long enough that the first steps stay within one answer's lifetime, short enough to wait for
    // its end in the last step.
    options.answerLifetimeMs = 1500;
    Fixture f(options);
    QVERIFY(f.start(QStringLiteral("a"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Song"), QStringLiteral("--position"), QStringLiteral("10000000")}));
    QVERIFY(f.load());
    f.provider->startChangeReports();
    QSignalSpy changes(f.provider, &NowPlayingProvider::changed);
    // Asks the fake how often its metadata was read. Comparing two such counts tells whether the
    // provider went to the player or answered from what it held.
    const auto reads = [&f] {
        return QDBusReply<int>(f.player(QStringLiteral("a"))->call(QStringLiteral("MetadataReads"))).value();
    };
    const auto elapsed = [&f] {
        const auto answer = f.ask();
        return answer ? answer->info.elapsedAtFetch : -1.0;
    };
    // Changes the player and waits for the provider to report it, counting from before the call so
    // that a quick signal is not missed.
    const auto call = [&](const QString &method, const QVariant &arg) {
        const qsizetype seen = changes.size();
        f.player(QStringLiteral("a"))->call(method, arg);
        return QTest::qWaitFor([&] { return changes.size() > seen; }, 5000);
    };

    // The first request has nothing to go on and reads the player: 10,000,000 microseconds give 10
    // seconds.
    QCOMPARE(elapsed(), 10.0);
    const int asked = reads();
    // Playing on: answered without asking, the position runs on.
    QTest::qWait(300);
    // The position is worked out from the last one read and the time passed since: 10 seconds and
    // at least 300 ms give 10.3 or a little more. The bounds leave 10 ms for timer tolerance below
    // and room for a slow machine above.
    const double later = elapsed();
    QVERIFY2(later >= 10.29 && later < 10.9, qPrintable(QString::number(later)));
    // Its position moving as it plays is not signalled, and not asked for.
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPosition"), qlonglong(50'000'000));
    // Had the player been asked again it would say 50 seconds. A value below 11 shows that the
    // provider is still counting on from 10.
    QVERIFY(elapsed() < 11.0);
    QCOMPARE(reads(), asked);

    // A seek, a pause and a new track are signalled: asked again once each.
    QVERIFY(call(QStringLiteral("SeekTo"), qlonglong(40'000'000)));
    // A seek makes the held answer worthless, so the position is read anew and starts from 40.
    QCOMPARE(elapsed(), 40.0);
    QCOMPARE(reads(), asked + 1);
    QVERIFY(call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused")));
    // The pause leads to another read. The fake does not advance its position by itself, so it
    // gives 40 again.
    QCOMPARE(elapsed(), 40.0);
    QTest::qWait(200);
    QCOMPARE(elapsed(), 40.0); // paused: it stays
    // Two requests were made since the pause but only one read: while paused, the held answer is
    // repeated without adding any time.
    QCOMPARE(reads(), asked + 2);
    QVERIFY(call(QStringLiteral("SetMetadata"), QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Next")}}));
    const auto next = f.ask();
    QVERIFY(next);
    QCOMPARE(next->info.title, QStringLiteral("Next"));
    QCOMPARE(reads(), asked + 3);

    // A player that never signals is asked again after a while.
    QTest::qWait(options.answerLifetimeMs + 100);
    // 1600 ms have passed since the last read, more than the lifetime of 1500 ms, so this request
    // must go to the player although nothing was signalled.
    QVERIFY(f.ask());
    QCOMPARE(reads(), asked + 4);
}

void TestMprisProvider::hugeTextsAreCut()
{
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    QVERIFY(f.load());
    // Far beyond both limits, to show that they hold for what really arrives over the bus and that
    // the provider still answers in time.
    QStringList artists;
    for (int i = 0; i < 200000; ++i)
        artists << QStringLiteral("Artist %1").arg(i);
    const QString title = QStringLiteral("T").repeated(2'000'000);
    QDBusReply<void> set = f.player(QStringLiteral("a"))
                               ->call(QStringLiteral("SetMetadata"),
                                      QVariantMap{{QStringLiteral("xesam:title"), title},
                                                  {QStringLiteral("xesam:album"), title},
                                                  {QStringLiteral("xesam:artist"), artists}});
    QVERIFY2(set.isValid(), qPrintable(set.error().message()));
    const auto answer = f.ask();
    QVERIFY(answer);
    const NowPlayingInfo &info = answer->info;
    QCOMPARE(info.title, QStringLiteral("T").repeated(1000));
    QCOMPARE(info.album.size(), 1000);
    QVERIFY(info.artist.startsWith(QStringLiteral("Artist 0, Artist 1, ")));
    // The first 100 artists joined take 890 units of names and 198 of separators, 1088 in all, so
    // the text is cut by length even after the limit on the count.
    QVERIFY(info.artist.size() <= 1000);
    // Counting starts at 0, so "Artist 100" would be the 101st. The comma keeps the search to that
    // exact number.
    QVERIFY(!info.artist.contains(QStringLiteral("Artist 100,")));
}

void TestMprisProvider::noBusFailsToLoad()
{
    // connectToBus returns an object even when nothing listens at the address; it is just not
    // connected. The provider has to cope with such a connection from its constructor on.
    MprisNowPlayingProvider provider(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                   QStringLiteral("no-bus")),
                                     nullptr);
    // Fails at once with every capability off, so that callers do not rely on a provider that
    // cannot work.
    const auto caps = provider.load();
    QVERIFY(!caps.loaded());
    QVERIFY(!caps.getInfo && !caps.sendCommand && !caps.changeReports);
    provider.sendCommand(PlaybackCommand::togglePlayPause); // harmless
    // Qt keeps connections in a process-wide list by name, so this one has to be taken out by its
    // name.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

// Runs on a QCoreApplication, which supplies the event loop D-Bus needs. QImage works without a
// GUI application, so no display is required.
QTEST_GUILESS_MAIN(TestMprisProvider)
#include "tst_mprisprovider.moc"
