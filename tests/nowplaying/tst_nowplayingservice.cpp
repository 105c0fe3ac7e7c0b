#include "Clock.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using Command = NowPlayingService::PlaybackCommand;

namespace {
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage redImage()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}
} // namespace

class TestNowPlayingService : public QObject
{
    Q_OBJECT

    struct Fixture {
        ManualClock clock;
        FakeNowPlayingProvider *provider = new FakeNowPlayingProvider;
        std::unique_ptr<NowPlayingService> service;
        explicit Fixture(int pollMs = 3'600'000, int retryMs = 3'600'000)
        {
            NowPlayingService::Options options;
            options.pollIntervalMs = pollMs;
            options.startupRetryMs = retryMs;
            options.clock = &clock;
            service = std::make_unique<NowPlayingService>(provider, nullptr, options);
        }
    };

private Q_SLOTS:
    void dictionaryIsReadKeyByKey_data();
    void dictionaryIsReadKeyByKey();
    void equalityComparesFiveFields();
    void emptyRecordIsShared();
    void commandsFromRawValues_data();
    void commandsFromRawValues();
    void commandsReachTheProviderByNumber();
    void startupLoadsRefreshesAndRetries();
    void answerWithTitlePublishesAndLogs();
    void sameTitleKeepsArtworkNewTitleDropsIt();
    void everyAssignmentNotifies();
    void emptyAnswerRestoresSpotifyFallbackEachTime();
    void answerLinesOnlyWhenTheyChange();
    void emptyAnswerWithoutFallbackChangesNothing();
    void playerGoneStopsThePlayingTrack();
    void spotifyReportIsRead_data();
    void spotifyReportIsRead();
    void spotifyNotificationBuildsRecord_data();
    void spotifyNotificationBuildsRecord();
    void spotifyWithoutUserInfoOrTitleChangesNothing();
    void spotifyStoppedClearsEvenAnotherPlayersTrack();
    void notificationsRefresh();
    void missingSourceLogsOnce();
    void missingCapabilitiesDisableOnlyTheirFeature();
};

void TestNowPlayingService::dictionaryIsReadKeyByKey_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("artwork");

    using namespace NowPlayingKeys;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("empty") << QVariantMap{} << QString() << QString() << 0.0 << 0.0 << false << false;
    QTest::newRow("full") << trackInfo(QStringLiteral("Song")) << QStringLiteral("Song") << QStringLiteral("Band")
                          << 200.0 << 10.0 << true << false;
    QTest::newRow("wrong types")
        << QVariantMap{{QString(Title), 42}, {QString(Artist), QStringList{QStringLiteral("a")}},
                       {QString(Duration), QStringLiteral("200")}, {QString(PlaybackRate), true}}
        << QString() << QString() << 0.0 << 0.0 << false << false;
    QTest::newRow("integer numbers") << QVariantMap{{QString(Duration), qlonglong(300)},
                                                    {QString(ElapsedTime), 7u},
                                                    {QString(PlaybackRate), 2}}
                                     << QString() << QString() << 300.0 << 7.0 << true << false;
    QTest::newRow("rate 0") << QVariantMap{{QString(PlaybackRate), 0.0}} << QString() << QString() << 0.0 << 0.0
                            << false << false;
    QTest::newRow("rate -1") << QVariantMap{{QString(PlaybackRate), -1.0}} << QString() << QString() << 0.0 << 0.0
                             << false << false;
    QTest::newRow("negative, NaN") << QVariantMap{{QString(Duration), -5.0}, {QString(ElapsedTime), nan}}
                                   << QString() << QString() << 0.0 << 0.0 << false << false;
    QTest::newRow("infinite, huge") << QVariantMap{{QString(Duration), inf}, {QString(ElapsedTime), 1e300}}
                                    << QString() << QString() << 0.0 << 0.0 << false << false;
    QTest::newRow("png bytes") << QVariantMap{{QString(ArtworkData), pngBytes()}} << QString() << QString() << 0.0
                               << 0.0 << false << true;
    QTest::newRow("zero bytes") << QVariantMap{{QString(ArtworkData), QByteArray()}} << QString() << QString()
                                << 0.0 << 0.0 << false << false;
    QTest::newRow("garbage bytes") << QVariantMap{{QString(ArtworkData), QByteArray("not an image")}} << QString()
                                   << QString() << 0.0 << 0.0 << false << false;
    QTest::newRow("image object") << QVariantMap{{QString(ArtworkData), redImage()}} << QString() << QString() << 0.0
                                  << 0.0 << false << true;
    // From any source, a text is cut to 1000 characters where it enters.
    QTest::newRow("overlong texts") << QVariantMap{{QString(Title), QStringLiteral("t").repeated(50'000)},
                                                   {QString(Artist), QStringLiteral("a").repeated(1001)}}
                                    << QStringLiteral("t").repeated(1000) << QStringLiteral("a").repeated(1000) << 0.0
                                    << 0.0 << false << false;
}

void TestNowPlayingService::dictionaryIsReadKeyByKey()
{
    QFETCH(QVariantMap, info);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC);
    const NowPlayingInfo r = NowPlayingInfo::fromDictionary(info, now);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    QFETCH(bool, artwork);
    QCOMPARE(r.title, title);
    QCOMPARE(r.artist, artist);
    QCOMPARE(r.duration, duration);
    QCOMPARE(r.elapsedAtFetch, elapsed);
    QCOMPARE(r.isPlaying, playing);
    QCOMPARE(!r.artwork.isNull(), artwork);
    QCOMPARE(r.fetchTimestamp, now);
}

void TestNowPlayingService::equalityComparesFiveFields()
{
    NowPlayingInfo a = NowPlayingInfo::fromDictionary(trackInfo(QStringLiteral("Song")), QDateTime::currentDateTime());
    NowPlayingInfo b = a;
    b.elapsedAtFetch = 99;
    b.artwork = redImage();
    b.fetchTimestamp = b.fetchTimestamp.addSecs(60);
    QVERIFY(a == b);
    for (auto change : {+[](NowPlayingInfo &r) { r.title += QLatin1Char('x'); },
                        +[](NowPlayingInfo &r) { r.artist += QLatin1Char('x'); },
                        +[](NowPlayingInfo &r) { r.album += QLatin1Char('x'); },
                        +[](NowPlayingInfo &r) { r.isPlaying = !r.isPlaying; },
                        +[](NowPlayingInfo &r) { r.duration += 1; }}) {
        NowPlayingInfo c = a;
        change(c);
        QVERIFY(!(a == c));
    }
}

void TestNowPlayingService::emptyRecordIsShared()
{
    const NowPlayingInfo &e = NowPlayingInfo::empty();
    QCOMPARE(&e, &NowPlayingInfo::empty());
    QVERIFY(e.title.isEmpty() && e.artwork.isNull() && !e.isPlaying && e.duration == 0 && e.elapsedAtFetch == 0);
    QVERIFY(e.fetchTimestamp.isValid());
}

void TestNowPlayingService::commandsFromRawValues_data()
{
    QTest::addColumn<uint>("raw");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0u << true << QStringLiteral("play");
    QTest::newRow("1") << 1u << true << QStringLiteral("pause");
    QTest::newRow("2") << 2u << true << QStringLiteral("togglePlayPause");
    QTest::newRow("3") << 3u << false << QString();
    QTest::newRow("4") << 4u << true << QStringLiteral("nextTrack");
    QTest::newRow("5") << 5u << true << QStringLiteral("previousTrack");
    QTest::newRow("6") << 6u << false << QString();
    QTest::newRow("45") << 45u << true << QStringLiteral("seekToPosition");
}

void TestNowPlayingService::commandsFromRawValues()
{
    QFETCH(uint, raw);
    const auto command = NowPlayingService::playbackCommand(raw);
    QFETCH(bool, valid);
    QFETCH(QString, name);
    QCOMPARE(command.has_value(), valid);
    if (command) {
        QCOMPARE(static_cast<uint>(*command), raw);
        QCOMPARE(NowPlayingService::commandName(*command), name);
    }
}

void TestNowPlayingService::commandsReachTheProviderByNumber()
{
    Fixture f;
    LogCapture log;
    f.service->sendCommand(Command::togglePlayPause);
    f.service->sendCommand(Command::nextTrack);
    f.service->sendCommand(Command::previousTrack);
    f.service->sendCommand(3); // no such command
    f.service->sendCommand(-1);
    QCOMPARE(f.provider->commands, (QList<quint32>{2, 4, 5}));
    QCOMPARE(log.count(QStringLiteral("sendCommand: togglePlayPause")), 1);
    QCOMPARE(f.provider->pending.size(), 1); // only the start-up refresh: no refresh after commands
}

void TestNowPlayingService::startupLoadsRefreshesAndRetries()
{
    LogCapture log;
    Fixture f(120, 40);
    QVERIFY(f.provider->registered);
    QCOMPARE(f.provider->requests, 1);
    const QStringList lines = log.lines();
    QVERIFY(lines.indexOf(QStringLiteral("brimlet.MediaRemote: MediaRemoteService init")) == 0);
    QVERIFY(lines.contains(QStringLiteral("brimlet.MediaRemote: MPRIS now-playing source opened on the session bus")));
    QVERIFY(lines.contains(QStringLiteral("brimlet.MediaRemote: listening for MPRIS player changes")));
    QTRY_VERIFY(log.count(QStringLiteral("startup retry refresh")) == 1);
    QCOMPARE(f.provider->requests, 2);
    QTRY_VERIFY(f.provider->requests >= 4); // then the poll
}

void TestNowPlayingService::answerWithTitlePublishesAndLogs()
{
    Fixture f;
    LogCapture log;
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
    QCOMPARE(f.service->artist(), QStringLiteral("Band"));
    QVERIFY(f.service->isPlaying());
    QCOMPARE(f.service->nowPlaying().fetchTimestamp, f.clock.now());
    QCOMPARE(log.count(QStringLiteral("MPRIS → \"Song\" by \"Band\" playing=true art=no (preserved=false)")),
             1);
}

void TestNowPlayingService::sameTitleKeepsArtworkNewTitleDropsIt()
{
    Fixture f;
    LogCapture log;
    QVariantMap withArt = trackInfo(QStringLiteral("Song"));
    withArt.insert(QString(NowPlayingKeys::ArtworkData), pngBytes());
    f.provider->answerAll(withArt);
    QVERIFY(f.service->hasArtwork());
    QCOMPARE(log.count(QStringLiteral("art=yes")), 1);

    f.service->refresh();
    f.provider->answerAll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0));
    QVERIFY(f.service->hasArtwork());
    QVERIFY(!f.service->isPlaying());
    QCOMPARE(log.count(QStringLiteral("art=no (preserved=true)")), 1);

    f.service->refresh();
    f.provider->answerAll(trackInfo(QStringLiteral("Other")));
    QVERIFY(!f.service->hasArtwork());
    // Without a network the lookup ends at once with nothing found.
    QVERIFY(f.service->isArtworkFetchInFlight(QStringLiteral("Other|Band")));
}

void TestNowPlayingService::everyAssignmentNotifies()
{
    Fixture f;
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.service->setNowPlaying(f.service->nowPlaying());
    f.service->setNowPlaying(f.service->nowPlaying());
    QCOMPARE(changed.size(), 2);
}

void TestNowPlayingService::emptyAnswerRestoresSpotifyFallbackEachTime()
{
    Fixture f;
    const QVariantMap paused{{QStringLiteral("Player State"), QStringLiteral("Paused")},
                             {QStringLiteral("Name"), QStringLiteral("Spot")},
                             {QStringLiteral("Artist"), QStringLiteral("Band")}};
    LogCapture log;
    f.service->handleSpotifyReport(&paused);
    f.provider->answerAll({}); // start-up refresh and the one the notification asked for
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    for (int i = 0; i < 3; ++i) {
        f.service->refresh();
        f.provider->answerAll({});
    }
    QCOMPARE(changed.size(), 3);
    QCOMPARE(f.service->title(), QStringLiteral("Spot"));
    QVERIFY(!f.service->isPlaying());
    // Restored at every answer, said once.
    QCOMPARE(log.count(QStringLiteral("MPRIS empty — restoring lastSpotifyInfo: \"Spot\"")), 1);

    // A titled answer replaces it and clears the fallback.
    f.service->refresh();
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QVERIFY(f.service->lastSpotifyInfo().title.isEmpty());
}

void TestNowPlayingService::answerLinesOnlyWhenTheyChange()
{
    Fixture f;
    LogCapture log;
    const auto poll = [&f](const QVariantMap &info, int times) {
        for (int i = 0; i < times; ++i) {
            f.service->refresh();
            f.provider->answerAll(info);
        }
    };
    poll(trackInfo(QStringLiteral("Song")), 5);
    poll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0), 3);
    poll({}, 4);
    poll(trackInfo(QStringLiteral("Song")), 2);
    QCOMPARE(log.count(QStringLiteral("MPRIS → \"Song\" by \"Band\" playing=true")), 2);
    QCOMPARE(log.count(QStringLiteral("MPRIS → \"Song\" by \"Band\" playing=false")), 1);
    QCOMPARE(log.count(QStringLiteral("MPRIS empty, no Spotify fallback")), 1);
}

void TestNowPlayingService::emptyAnswerWithoutFallbackChangesNothing()
{
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    const NowPlayingInfo before = f.service->nowPlaying();
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    LogCapture log;
    f.service->refresh();
    f.provider->answerAll({}, /*hasPlayer=*/true);
    QCOMPARE(changed.size(), 0);
    QVERIFY(f.service->nowPlaying() == before);
    QVERIFY(f.service->isPlaying());
    QCOMPARE(log.count(QStringLiteral("MPRIS empty, no Spotify fallback — nowPlaying unchanged")), 1);
}

void TestNowPlayingService::playerGoneStopsThePlayingTrack()
{
    // The last player quitting must not leave its track "playing" for ever.
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 1.0, 200, 10));
    f.clock.advanceMs(5000);
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.service->refresh();
    f.provider->answerAll({}, /*hasPlayer=*/false);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!f.service->isPlaying());
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
    QCOMPARE(f.service->elapsedAtFetch(), 15.0); // the bar stays where it was
    f.service->refresh();
    f.provider->answerAll({}, false);
    QCOMPARE(changed.size(), 1);
}

void TestNowPlayingService::spotifyReportIsRead_data()
{
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    using Kind = SpotifyReport::Kind;
    const QString state = QStringLiteral("Player State");
    const QString name = QStringLiteral("Name");
    const QString song = QStringLiteral("Spot");
    QTest::newRow("playing") << QVariantMap{{state, QStringLiteral("Playing")}, {name, song},
                                            {QStringLiteral("Duration"), 200000}, {QStringLiteral("Playback Position"), 7.5}}
                             << int(Kind::track) << song << 200.0 << 7.5 << true;
    QTest::newRow("paused") << QVariantMap{{state, QStringLiteral("Paused")}, {name, song}} << int(Kind::track) << song
                            << 0.0 << 0.0 << false;
    QTest::newRow("no state") << QVariantMap{{name, song}} << int(Kind::track) << song << 0.0 << 0.0 << false;
    // Stopped wins over a title, and its numbers are not read.
    QTest::newRow("stopped with title")
        << QVariantMap{{state, QStringLiteral("Stopped")}, {name, song}, {QStringLiteral("Duration"), 5000}}
        << int(Kind::stopped) << song << 0.0 << 0.0 << false;
    QTest::newRow("no title") << QVariantMap{{state, QStringLiteral("Playing")}} << int(Kind::untitled) << QString()
                              << 0.0 << 0.0 << false;
    QTest::newRow("title not text") << QVariantMap{{state, QStringLiteral("Playing")}, {name, 42}}
                                    << int(Kind::untitled) << QString() << 0.0 << 0.0 << false;
    QTest::newRow("state not text") << QVariantMap{{state, 1}, {name, song}} << int(Kind::track) << song << 0.0 << 0.0
                                    << false;
    QTest::newRow("overlong title") << QVariantMap{{state, QStringLiteral("Playing")}, {name, QString(5000, u'x')}}
                                    << int(Kind::track) << QString(NowPlayingLimits::MaxTextLength, u'x') << 0.0 << 0.0
                                    << true;
}

void TestNowPlayingService::spotifyReportIsRead()
{
    QFETCH(QVariantMap, userInfo);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const SpotifyReport r = SpotifyReport::read(userInfo, now);
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.record.title, title);
    QCOMPARE(r.record.duration, duration);
    QCOMPARE(r.record.elapsedAtFetch, elapsed);
    QCOMPARE(r.record.isPlaying, playing);
    if (r.kind == SpotifyReport::Kind::track)
        QCOMPARE(r.record.fetchTimestamp, now);
}

void TestNowPlayingService::spotifyNotificationBuildsRecord_data()
{
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    const auto info = [](const QString &state, const QVariant &duration, const QVariant &position) {
        QVariantMap m{{QStringLiteral("Player State"), state},
                      {QStringLiteral("Name"), QStringLiteral("Spot")},
                      {QStringLiteral("Artist"), QStringLiteral("Band")},
                      {QStringLiteral("Album"), QStringLiteral("LP")}};
        if (duration.isValid())
            m.insert(QStringLiteral("Duration"), duration);
        if (position.isValid())
            m.insert(QStringLiteral("Playback Position"), position);
        return m;
    };
    QTest::newRow("playing") << info(QStringLiteral("Playing"), 500, 12.5) << 0.5 << 12.5 << true;
    QTest::newRow("paused") << info(QStringLiteral("Paused"), 180000.0, 3) << 180.0 << 3.0 << false;
    QTest::newRow("absent numbers") << info(QStringLiteral("Playing"), {}, {}) << 0.0 << 0.0 << true;
    QTest::newRow("text numbers") << info(QStringLiteral("Playing"), QStringLiteral("500"), QStringLiteral("1"))
                                  << 0.0 << 0.0 << true;
    QTest::newRow("bogus numbers") << info(QStringLiteral("Playing"), 1e300,
                                           std::numeric_limits<double>::quiet_NaN())
                                   << 0.0 << 0.0 << true;
    QTest::newRow("negative") << info(QStringLiteral("Playing"), -1000, -4) << 0.0 << 0.0 << true;
    // 55 hours in milliseconds: a long mix, not a bogus number.
    QTest::newRow("over 1e8 ms") << info(QStringLiteral("Playing"), 2e8, 60) << 200000.0 << 60.0 << true;
}

void TestNowPlayingService::spotifyNotificationBuildsRecord()
{
    QFETCH(QVariantMap, userInfo);
    Fixture f;
    LogCapture log;
    const int before = f.provider->requests;
    f.provider->postSpotify(userInfo);
    const NowPlayingInfo &r = f.service->nowPlaying();
    QCOMPARE(r.title, QStringLiteral("Spot"));
    QCOMPARE(r.album, QStringLiteral("LP"));
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    QCOMPARE(r.duration, duration);
    QCOMPARE(r.elapsedAtFetch, elapsed);
    QCOMPARE(r.isPlaying, playing);
    QVERIFY(f.service->lastSpotifyInfo() == r);
    QCOMPARE(f.provider->requests, before + 1);
    QCOMPARE(log.count(QStringLiteral("Spotify notification: state=") + userInfo.value(QStringLiteral("Player State")).toString()
                       + QStringLiteral(" title=\"Spot\" artist=\"Band\"")),
             1);
}

void TestNowPlayingService::spotifyWithoutUserInfoOrTitleChangesNothing()
{
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    LogCapture log;
    f.service->handleSpotifyReport(nullptr);
    const QVariantMap untitled{{QStringLiteral("Player State"), QStringLiteral("Playing")}};
    f.service->handleSpotifyReport(&untitled);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
    QCOMPARE(log.count(QStringLiteral("Spotify notification had no userInfo")), 1);
    QCOMPARE(log.count(QStringLiteral("Spotify notification with empty title — ignoring")), 1);
}

void TestNowPlayingService::spotifyStoppedClearsEvenAnotherPlayersTrack()
{
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    LogCapture log;
    f.provider->postSpotify({{QStringLiteral("Player State"), QStringLiteral("Stopped")}});
    QVERIFY(f.service->title().isEmpty());
    QVERIFY(f.service->lastSpotifyInfo().title.isEmpty());
    QCOMPARE(log.count(QStringLiteral("Spotify stopped — clearing nowPlaying")), 1);
    f.service->refresh();
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
}

void TestNowPlayingService::notificationsRefresh()
{
    Fixture f;
    LogCapture log;
    f.provider->notifyChange(QString(NowPlayingNotifications::InfoDidChange));
    f.provider->notifyChange(QString(NowPlayingNotifications::ApplicationDidChange));
    f.service->handleMusicPlayerNotification();
    QCOMPARE(f.provider->requests, 4);
    QCOMPARE(log.count(QStringLiteral("MPRIS change received — refreshing")), 2);
    QCOMPARE(log.count(QStringLiteral("music player notification received — refreshing via MPRIS")), 1);
    // Answers are applied one by one, in arrival order.
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QCOMPARE(changed.size(), 4);
}

void TestNowPlayingService::missingSourceLogsOnce()
{
    LogCapture log;
    ManualClock clock;
    auto *provider = new FakeNowPlayingProvider;
    provider->caps = {false, false, false, QStringLiteral("Not connected to D-Bus server")};
    NowPlayingService::Options options;
    options.pollIntervalMs = 5;
    options.clock = &clock;
    NowPlayingService service(provider, nullptr, options);
    QTest::qWait(60);
    QCOMPARE(log.count(QStringLiteral("MPRIS now-playing source not available — Not connected to D-Bus server")), 1);
    QCOMPARE(log.count(QStringLiteral("refresh called but the MPRIS source is not available")), 1);
    QCOMPARE(provider->requests, 0);
    service.sendCommand(Command::togglePlayPause);
    QVERIFY(provider->commands.isEmpty());
    QVERIFY(!provider->registered);
    // Spotify's report still fills the record.
    const QVariantMap playing{{QStringLiteral("Player State"), QStringLiteral("Playing")},
                              {QStringLiteral("Name"), QStringLiteral("Spot")}};
    service.handleSpotifyReport(&playing);
    QCOMPARE(service.title(), QStringLiteral("Spot"));
}

void TestNowPlayingService::missingCapabilitiesDisableOnlyTheirFeature()
{
    LogCapture log;
    auto *provider = new FakeNowPlayingProvider;
    provider->caps = {true, false, false, {}};
    NowPlayingService::Options options;
    options.pollIntervalMs = 3'600'000;
    NowPlayingService service(provider, nullptr, options);
    QCOMPARE(provider->requests, 1);
    QVERIFY(!provider->registered);
    QCOMPARE(log.count(QStringLiteral("playback commands not available")), 1);
    QCOMPARE(log.count(QStringLiteral("MPRIS player changes not available")), 1);
    service.sendCommand(Command::nextTrack);
    QVERIFY(provider->commands.isEmpty());
}

QTEST_GUILESS_MAIN(TestNowPlayingService)
#include "tst_nowplayingservice.moc"
