#include "Clock.h"
#include "LoopbackHttpServer.h"
#include "MediaRemoteService.h"
#include "MprisNowPlayingProvider.h"
#include "MprisPlayers.h"
#include "NowPlayingTestSupport.h"
#include "PrivateBus.h"

#include <QBuffer>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

using Mpris::PlayerSnapshot;
using Mpris::Status;

namespace {
const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");

QByteArray pngBytes()
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The fake player's control interface.
QDBusInterface *control(QDBusConnection bus, const QString &name, QObject *parent)
{
    return new QDBusInterface(name, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("io.brimlet.FakeMprisPlayer"), bus, parent);
}
} // namespace

class TestMprisProvider : public QObject
{
    Q_OBJECT

    // A private bus, a provider on it and fake players started on demand.
    struct Fixture {
        PrivateBus bus;
        QNetworkAccessManager network;
        QDBusConnection connection = bus.connection();
        MprisNowPlayingProvider *provider = nullptr;
        std::unique_ptr<MprisNowPlayingProvider> owned;
        QObject parent;

        explicit Fixture(MprisNowPlayingProvider::Options options = {})
        {
            owned = std::make_unique<MprisNowPlayingProvider>(connection, &network, options);
            provider = owned.get();
        }
        bool start(const QString &suffix, QStringList args)
        {
            args << QStringLiteral("--name") << kPrefix + suffix;
            return bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER), args, kPrefix + suffix) != nullptr;
        }
        bool load()
        {
            if (!provider->load().loaded())
                return false;
            return QTest::qWaitFor([this] { return provider->isReady(); }, 5000);
        }
        QDBusInterface *player(const QString &suffix) { return control(connection, kPrefix + suffix, &parent); }
        std::optional<NowPlayingProvider::Answer> ask()
        {
            std::optional<NowPlayingProvider::Answer> result;
            provider->getNowPlayingInfo([&result](const NowPlayingProvider::Answer &a) { result = a; });
            if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000))
                return std::nullopt;
            return result;
        }
        QStringList commands(const QString &suffix)
        {
            QDBusReply<QStringList> reply = player(suffix)->call(QStringLiteral("Commands"));
            return reply.value();
        }
    };

private Q_SLOTS:
    void choosesPlayer_data();
    void choosesPlayer();
    void mapsPlayerProperties_data();
    void mapsPlayerProperties();
    void spotifyReportFromProperties();

    void mapsAPlayerOnTheBus_data();
    void mapsAPlayerOnTheBus();
    void selectionFollowsPlayback();
    void commandsGoToTheChosenPlayer();
    void quittingPlayerIsNoticed();
    void serviceStopsWhenThePlayerQuits();
    void spotifyIsBridged();
    void artworkBehindArtUrl();
    void noBusFailsToLoad();
};

void TestMprisProvider::choosesPlayer_data()
{
    QTest::addColumn<QList<PlayerSnapshot>>("players");
    QTest::addColumn<QString>("chosen");
    const QString a = kPrefix + QStringLiteral("a");
    const QString b = kPrefix + QStringLiteral("b");
    const QString c = kPrefix + QStringLiteral("c");
    const QString ctld = kPrefix + QStringLiteral("playerctld");

    QTest::newRow("none") << QList<PlayerSnapshot>{} << QString();
    QTest::newRow("one stopped") << QList<PlayerSnapshot>{{b, Status::Stopped, 0, 0}} << b;
    QTest::newRow("playing beats paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 5, 6}, {b, Status::Playing, 1, 1}} << b;
    QTest::newRow("latest to start playing wins")
        << QList<PlayerSnapshot>{{a, Status::Playing, 3, 3}, {b, Status::Playing, 2, 2}, {c, Status::Playing, 1, 1}}
        << a;
    QTest::newRow("most recently playing among paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 1, 2}, {b, Status::Paused, 3, 4}} << b;
    QTest::newRow("recent stopped beats old paused")
        << QList<PlayerSnapshot>{{a, Status::Paused, 1, 2}, {b, Status::Stopped, 3, 4}} << b;
    QTest::newRow("no history: paused before stopped")
        << QList<PlayerSnapshot>{{a, Status::Stopped, 0, 0}, {b, Status::Paused, 0, 0}} << b;
    QTest::newRow("no history: bus name order")
        << QList<PlayerSnapshot>{{c, Status::Paused, 0, 0}, {a, Status::Paused, 0, 0}, {b, Status::Paused, 0, 0}} << a;
    QTest::newRow("playerctld ignored")
        << QList<PlayerSnapshot>{{ctld, Status::Playing, 9, 9}, {a, Status::Paused, 0, 0}} << a;
    QTest::newRow("only playerctld") << QList<PlayerSnapshot>{{ctld, Status::Playing, 1, 1}} << QString();
    QTest::newRow("not a player name")
        << QList<PlayerSnapshot>{{QStringLiteral("org.example.x"), Status::Playing, 1, 1}} << QString();
}

void TestMprisProvider::choosesPlayer()
{
    QFETCH(QList<PlayerSnapshot>, players);
    QFETCH(QString, chosen);
    QCOMPARE(Mpris::choosePlayer(players), chosen);
}

void TestMprisProvider::mapsPlayerProperties_data()
{
    QTest::addColumn<QVariantMap>("props");
    QTest::addColumn<QVariantMap>("expected");
    using namespace NowPlayingKeys;
    const auto props = [](const QVariantMap &metadata, const QString &status, const QVariant &position) {
        QVariantMap p{{QStringLiteral("Metadata"), metadata}, {QStringLiteral("PlaybackStatus"), status},
                      {QStringLiteral("Rate"), 1.0}};
        if (position.isValid())
            p.insert(QStringLiteral("Position"), position);
        return p;
    };
    QTest::newRow("full, playing")
        << props({{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                  {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("A"), QStringLiteral("B")}},
                  {QStringLiteral("xesam:album"), QStringLiteral("LP")},
                  {QStringLiteral("mpris:length"), qlonglong(180'000'000)}},
                 QStringLiteral("Playing"), qlonglong(5'000'000))
        << QVariantMap{{QString(Title), QStringLiteral("Song")}, {QString(Artist), QStringLiteral("A, B")},
                       {QString(Album), QStringLiteral("LP")}, {QString(Duration), 180.0},
                       {QString(ElapsedTime), 5.0}, {QString(PlaybackRate), 1.0}};
    QTest::newRow("paused at rate 1, unsigned length, single artist")
        << props({{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                  {QStringLiteral("xesam:artist"), QStringLiteral("Solo")},
                  {QStringLiteral("mpris:length"), qulonglong(2'500'000)}},
                 QStringLiteral("Paused"), 1'000'000.0)
        << QVariantMap{{QString(Title), QStringLiteral("Song")}, {QString(Artist), QStringLiteral("Solo")},
                       {QString(Duration), 2.5}, {QString(ElapsedTime), 1.0}, {QString(PlaybackRate), 0.0}};
    QTest::newRow("double and int lengths")
        << props({{QStringLiteral("mpris:length"), 3e6}}, QStringLiteral("Stopped"), int(2'000'000))
        << QVariantMap{{QString(Duration), 3.0}, {QString(ElapsedTime), 2.0}, {QString(PlaybackRate), 0.0}};
    QTest::newRow("wrong types left out")
        << props({{QStringLiteral("xesam:title"), 7}, {QStringLiteral("mpris:length"), QStringLiteral("long")}},
                 QStringLiteral("Playing"), QStringLiteral("5"))
        << QVariantMap{{QString(PlaybackRate), 1.0}};
    QTest::newRow("no metadata") << QVariantMap{} << QVariantMap{{QString(PlaybackRate), 0.0}};
}

void TestMprisProvider::mapsPlayerProperties()
{
    QFETCH(QVariantMap, props);
    QFETCH(QVariantMap, expected);
    QCOMPARE(Mpris::nowPlayingInfo(props), expected);
}

void TestMprisProvider::spotifyReportFromProperties()
{
    const QVariantMap props{
        {QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")},
        {QStringLiteral("Position"), qlonglong(12'500'000)},
        {QStringLiteral("Metadata"),
         QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Spot")},
                     {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("X"), QStringLiteral("Y")}},
                     {QStringLiteral("xesam:album"), QStringLiteral("LP")},
                     {QStringLiteral("mpris:length"), qulonglong(500'000)}}}};
    const QVariantMap expected{{QStringLiteral("Player State"), QStringLiteral("Paused")},
                               {QStringLiteral("Name"), QStringLiteral("Spot")},
                               {QStringLiteral("Artist"), QStringLiteral("X, Y")},
                               {QStringLiteral("Album"), QStringLiteral("LP")},
                               {QStringLiteral("Duration"), 500.0},
                               {QStringLiteral("Playback Position"), 12.5}};
    QCOMPARE(Mpris::spotifyUserInfo(props), expected);
}

void TestMprisProvider::mapsAPlayerOnTheBus_data()
{
    QTest::addColumn<QVariant>("length");
    QTest::addColumn<QVariant>("artist");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("artists");
    QTest::newRow("x, as") << QVariant(qlonglong(180'000'000)) << QVariant(QStringList{QStringLiteral("A"), QStringLiteral("B")})
                           << 180.0 << QStringLiteral("A, B");
    QTest::newRow("t, s") << QVariant(qulonglong(90'000'000)) << QVariant(QStringLiteral("Solo")) << 90.0
                          << QStringLiteral("Solo");
    QTest::newRow("d") << QVariant(1.5e6) << QVariant(QStringList{QStringLiteral("A")}) << 1.5 << QStringLiteral("A");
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
    QVERIFY(f.start(QStringLiteral("vlc"), {QStringLiteral("--status"), QStringLiteral("Paused"),
                                            QStringLiteral("--position"), QStringLiteral("7000000")}));
    QVERIFY(f.load());
    const QVariantMap metadata{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                               {QStringLiteral("xesam:album"), QStringLiteral("LP")},
                               {QStringLiteral("xesam:artist"), artist},
                               {QStringLiteral("mpris:length"), length}};
    QDBusReply<void> set = f.player(QStringLiteral("vlc"))->call(QStringLiteral("SetMetadata"), metadata);
    QVERIFY2(set.isValid(), qPrintable(set.error().message()));
    const auto answer = f.ask();
    QVERIFY(answer);
    QVERIFY(answer->hasPlayer);
    const NowPlayingInfo info = NowPlayingInfo::fromDictionary(answer->info, QDateTime::currentDateTime());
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
    QVERIFY(f.start(QStringLiteral("b"), {QStringLiteral("--status"), QStringLiteral("Paused"),
                                          QStringLiteral("--title"), QStringLiteral("B song")}));
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Paused"),
                                          QStringLiteral("--title"), QStringLiteral("A song")}));
    QVERIFY(f.start(QStringLiteral("playerctld"), {QStringLiteral("--status"), QStringLiteral("Playing"),
                                                   QStringLiteral("--title"), QStringLiteral("Proxy")}));
    QVERIFY(f.load());
    const QString a = kPrefix + QStringLiteral("a");
    const QString b = kPrefix + QStringLiteral("b");
    // Nothing has played yet: bus name order; the proxy never counts.
    QTRY_COMPARE(f.provider->currentPlayer(), a);
    auto answer = f.ask();
    QVERIFY(answer);
    QCOMPARE(answer->info.value(QString(NowPlayingKeys::Title)).toString(), QStringLiteral("A song"));

    f.player(QStringLiteral("b"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_COMPARE(f.provider->currentPlayer(), b);
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_COMPARE(f.provider->currentPlayer(), a); // the latest to start playing
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    QTRY_COMPARE(f.provider->currentPlayer(), b); // the one still playing
    f.player(QStringLiteral("b"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Stopped"));
    QTRY_COMPARE(f.provider->currentPlayer(), b); // most recently playing, though stopped
    answer = f.ask();
    QVERIFY(answer);
    QCOMPARE(answer->info.value(QString(NowPlayingKeys::Title)).toString(), QStringLiteral("B song"));
}

void TestMprisProvider::commandsGoToTheChosenPlayer()
{
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Paused")}));
    QVERIFY(f.start(QStringLiteral("b"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    QVERIFY(f.load());
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("b"));
    for (quint32 command : {2u, 4u, 5u, 0u, 1u, 45u, 3u})
        f.provider->sendCommand(command);
    QTRY_COMPARE(f.commands(QStringLiteral("b")),
                 (QStringList{QStringLiteral("PlayPause"), QStringLiteral("Next"), QStringLiteral("Previous"),
                              QStringLiteral("Play"), QStringLiteral("Pause")}));
    QVERIFY(f.commands(QStringLiteral("a")).isEmpty());

    // The choice is made again at each command.
    f.player(QStringLiteral("a"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("a"));
    f.provider->sendCommand(4);
    QTRY_COMPARE(f.commands(QStringLiteral("a")), QStringList{QStringLiteral("Next")});
}

void TestMprisProvider::quittingPlayerIsNoticed()
{
    Fixture f;
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Paused"),
                                          QStringLiteral("--title"), QStringLiteral("A song")}));
    QVERIFY(f.start(QStringLiteral("b"), {QStringLiteral("--status"), QStringLiteral("Playing"),
                                          QStringLiteral("--title"), QStringLiteral("B song")}));
    QVERIFY(f.load());
    f.provider->registerForNotifications();
    QSignalSpy notes(f.provider, &NowPlayingProvider::nowPlayingNotification);
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("b"));
    f.player(QStringLiteral("b"))->call(QStringLiteral("Quit"));
    QTRY_COMPARE(f.provider->currentPlayer(), kPrefix + QStringLiteral("a"));
    QTRY_VERIFY(notes.contains(QVariantList{QString(NowPlayingNotifications::ApplicationDidChange)}));
    f.player(QStringLiteral("a"))->call(QStringLiteral("Quit"));
    QTRY_VERIFY(f.provider->currentPlayer().isEmpty());
    const auto answer = f.ask();
    QVERIFY(answer);
    QVERIFY(!answer->hasPlayer);
    QVERIFY(answer->info.isEmpty());
}

void TestMprisProvider::serviceStopsWhenThePlayerQuits()
{
    PrivateBus bus;
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), kPrefix + QStringLiteral("a"), QStringLiteral("--status"),
                              QStringLiteral("Playing"), QStringLiteral("--title"), QStringLiteral("Song"),
                              QStringLiteral("--artist"), QStringLiteral("Band")},
                             kPrefix + QStringLiteral("a")));
    LogCapture log;
    MediaRemoteService::Options options;
    options.pollIntervalMs = 50;
    MediaRemoteService service(new MprisNowPlayingProvider(bus.connection(), nullptr), nullptr, options);
    QTRY_COMPARE(service.title(), QStringLiteral("Song"));
    QVERIFY(service.isPlaying());
    QVERIFY(log.count(QStringLiteral("MediaRemote → \"Song\" by \"Band\" playing=true")) >= 1);

    // Play/pause reaches the player, and its new state comes back.
    service.sendCommand(MediaRemoteService::PlaybackCommand::togglePlayPause);
    QTRY_VERIFY(!service.isPlaying());
    QDBusInterface player(kPrefix + QStringLiteral("a"), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("io.brimlet.FakeMprisPlayer"), bus.connection());
    player.call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Playing"));
    QTRY_VERIFY(service.isPlaying());
    player.call(QStringLiteral("Quit"));
    QTRY_VERIFY(!service.isPlaying());
    QCOMPARE(service.title(), QStringLiteral("Song"));
}

void TestMprisProvider::spotifyIsBridged()
{
    Fixture f;
    QVERIFY(f.load());
    QSignalSpy reports(f.provider, &NowPlayingProvider::spotifyPlaybackStateChanged);
    QVERIFY(f.start(QStringLiteral("spotify"),
                    {QStringLiteral("--status"), QStringLiteral("Playing"), QStringLiteral("--title"),
                     QStringLiteral("Spot"), QStringLiteral("--artist"), QStringLiteral("Band"),
                     QStringLiteral("--album"), QStringLiteral("LP"), QStringLiteral("--length"),
                     QStringLiteral("200000000"), QStringLiteral("--position"), QStringLiteral("12500000")}));
    QTRY_VERIFY(!reports.isEmpty());
    const QVariantMap expected{{QStringLiteral("Player State"), QStringLiteral("Playing")},
                               {QStringLiteral("Name"), QStringLiteral("Spot")},
                               {QStringLiteral("Artist"), QStringLiteral("Band")},
                               {QStringLiteral("Album"), QStringLiteral("LP")},
                               {QStringLiteral("Duration"), 200000.0},
                               {QStringLiteral("Playback Position"), 12.5}};
    QCOMPARE(reports.last().at(0).toMap(), expected);

    reports.clear();
    f.player(QStringLiteral("spotify"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(reports.last().at(0).toMap().value(QStringLiteral("Player State")).toString(), QStringLiteral("Paused"));

    // Another player does not speak for Spotify.
    reports.clear();
    QVERIFY(f.start(QStringLiteral("vlc"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    f.player(QStringLiteral("vlc"))->call(QStringLiteral("SetPlaybackStatus"), QStringLiteral("Paused"));
    QTest::qWait(200);
    QVERIFY(reports.isEmpty());

    f.player(QStringLiteral("spotify"))->call(QStringLiteral("Quit"));
    QTRY_VERIFY(!reports.isEmpty());
    QCOMPARE(reports.last().at(0).toMap(), (QVariantMap{{QStringLiteral("Player State"), QStringLiteral("Stopped")}}));
}

void TestMprisProvider::artworkBehindArtUrl()
{
    QTemporaryDir dir;
    const QByteArray png = pngBytes();
    const QString small = dir.filePath(QStringLiteral("cover.png"));
    QFile file(small);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
    file.close();
    const QString big = dir.filePath(QStringLiteral("big.png"));
    QFile bigFile(big);
    QVERIFY(bigFile.open(QIODevice::WriteOnly));
    bigFile.write(png + QByteArray(4096, 'x'));
    bigFile.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    LoopbackHttpServer http;
    QVERIFY(http.listen());
    http.setResponse(QStringLiteral("/cover.png"), {200, "image/png", png, 0});
    http.setResponse(QStringLiteral("/big.png"), {200, "image/png", png + QByteArray(4096, 'x'), 0});

    MprisNowPlayingProvider::Options options;
    options.maxFileBytes = 2048;
    options.maxDownloadBytes = 2048;
    Fixture f(options);
    QVERIFY(f.start(QStringLiteral("a"), {QStringLiteral("--status"), QStringLiteral("Playing")}));
    QVERIFY(f.load());

    const auto artFor = [&f](const QString &url) -> std::optional<QByteArray> {
        f.player(QStringLiteral("a"))->call(QStringLiteral("SetMetadata"),
                                            QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                                                        {QStringLiteral("mpris:artUrl"), url}});
        const auto answer = f.ask();
        if (!answer)
            return std::nullopt;
        return answer->info.value(QString(NowPlayingKeys::ArtworkData)).toByteArray();
    };
    QCOMPARE(artFor(QUrl::fromLocalFile(small).toString()), png);
    QCOMPARE(artFor(QUrl::fromLocalFile(big).toString()), QByteArray()); // over the cap
    QCOMPARE(artFor(QUrl::fromLocalFile(fifo).toString()), QByteArray()); // not a regular file
    QCOMPARE(artFor(QStringLiteral("file:///dev/zero")), QByteArray());
    QCOMPARE(artFor(http.baseUrl().toString() + QStringLiteral("/cover.png")), png);
    QCOMPARE(artFor(http.baseUrl().toString() + QStringLiteral("/big.png")), QByteArray());
    QCOMPARE(artFor(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())), QByteArray());
    // The last URLs are remembered: asking again does not download again.
    const int before = http.requestCount(QStringLiteral("/cover.png"));
    QCOMPARE(artFor(http.baseUrl().toString() + QStringLiteral("/cover.png")), png);
    QCOMPARE(http.requestCount(QStringLiteral("/cover.png")), before);
}

void TestMprisProvider::noBusFailsToLoad()
{
    MprisNowPlayingProvider provider(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("no-bus")), nullptr);
    const auto caps = provider.load();
    QVERIFY(!caps.loaded());
    QVERIFY(!caps.getInfo && !caps.sendCommand && !caps.notifications);
    provider.sendCommand(2); // harmless
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

QTEST_GUILESS_MAIN(TestMprisProvider)
#include "tst_mprisprovider.moc"
