/*
 * Drives NowPlayingService through a fake provider and checks what it publishes, requests and
 * logs. A refresh leaves a request pending in the fake until answerAll supplies the record, so a
 * test decides when an answer arrives and what it holds. Spotify reports take a second route,
 * posted through the provider or handed straight to the service. Both routes write the same
 * published record, and several cases settle which one wins. Order matters: spies and log captures
 * see only what happens after they are made, and the start-up request stays pending until a test
 * answers it.
 */
#include "Clock.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Command = NowPlayingService::PlaybackCommand;

namespace {
// The fill is needed because a QImage built from a size and format starts with uninitialised
// pixels.
QImage redImage()
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}
} // namespace

// Slots that need a service build their own, so no record, fallback or pending request carries
// over from one case to the next.
class TestNowPlayingService : public QObject
{
    Q_OBJECT

    struct Fixture {
        // Declared before the service, which holds a pointer to it through the options: members
        // are destroyed in reverse order, so the clock outlives its user.
        ManualClock clock;
        FakeNowPlayingProvider *provider = new FakeNowPlayingProvider;
        std::unique_ptr<NowPlayingService> service;
        // Both intervals default to an hour, so neither timer fires during a test and request
        // counts depend only on what the test does. Pass short values to watch the timers
        // themselves.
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
    void spotifyNotificationBuildsRecord_data();
    void spotifyNotificationBuildsRecord();
    void spotifyWithoutTitleChangesNothing();
    void spotifyStoppedClearsEvenAnotherPlayersTrack();
    void notificationsRefresh();
    void missingSourceLogsOnce();
    void missingCapabilitiesDisableOnlyTheirFeature();
};

void TestNowPlayingService::equalityComparesFiveFields()
{
    NowPlayingInfo a = trackInfo(QStringLiteral("Song"));
    a.fetchTimestamp = QDateTime::currentDateTime();
    NowPlayingInfo b = a;
    // Position, artwork and fetch time all differ here and the records still count as equal, so
    // equality cannot tell whether a track has moved on or gained its cover.
    b.elapsedAtFetch = 99;
    b.artwork = redImage();
    b.fetchTimestamp = b.fetchTimestamp.addSecs(60);
    QVERIFY(a == b);
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda has a type of its own and the braced list has no common element type to loop over.
    for (auto change :
         {+[](NowPlayingInfo &r) { r.title += QLatin1Char('x'); },
          +[](NowPlayingInfo &r) { r.artist += QLatin1Char('x'); },
          +[](NowPlayingInfo &r) { r.album += QLatin1Char('x'); },
          +[](NowPlayingInfo &r) { r.isPlaying = !r.isPlaying; }, +[](NowPlayingInfo &r) { r.duration += 1; }}) {
        // A fresh copy for each change, so that one differing field alone has to break equality.
        NowPlayingInfo c = a;
        change(c);
        QVERIFY(!(a == c));
    }
}

void TestNowPlayingService::emptyRecordIsShared()
{
    const NowPlayingInfo &e = NowPlayingInfo::empty();
    // Compares addresses, not contents: each call must return the same object.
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
    // Valid numbers have gaps: 3 and 6 lie between valid ones and must give no command, so a
    // simple range check would not do.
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
    // Rows without a command stop here; their empty name is only a filler for the column.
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
    // Raw integers go through the same check as the table above, so 3 and -1 are dropped and the
    // provider sees only 2, 4 and 5.
    f.service->sendCommand(3); // no such command
    f.service->sendCommand(-1);
    QCOMPARE(f.provider->commands, (QList<quint32>{2, 4, 5}));
    QCOMPARE(log.count(QStringLiteral("sendCommand: togglePlayPause")), 1);
    QCOMPARE(f.provider->pending.size(), 1); // only the start-up refresh: no refresh after commands
}

void TestNowPlayingService::startupLoadsRefreshesAndRetries()
{
    // The capture has to exist before the fixture, because the lines checked first are written
    // while the service is being constructed.
    LogCapture log;
    // Poll after 120 ms, retry after 40 ms. The retry must come clearly first, since the exact
    // count of 2 below would fail if a poll had already added a request.
    Fixture f(120, 40);
    QVERIFY(f.provider->registered);
    QCOMPARE(f.provider->requests, 1);
    const QStringList lines = log.lines();
    QVERIFY(lines.indexOf(QStringLiteral("brimlet.MediaRemote: MediaRemoteService init")) == 0);
    QVERIFY(lines.contains(QStringLiteral("brimlet.MediaRemote: MPRIS now-playing source opened on the session bus")));
    QVERIFY(lines.contains(QStringLiteral("brimlet.MediaRemote: listening for MPRIS player changes")));
    QTRY_VERIFY(log.count(QStringLiteral("startup retry refresh")) == 1);
    QCOMPARE(f.provider->requests, 2);
    // Nothing has been answered up to now, so this also shows that a pending request does not hold
    // back later ones.
    QTRY_VERIFY(f.provider->requests >= 4); // then the poll
}

void TestNowPlayingService::answerWithTitlePublishesAndLogs()
{
    Fixture f;
    LogCapture log;
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    // Answers the request made at start-up; no refresh call is needed first.
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
    QCOMPARE(f.service->artist(), QStringLiteral("Band"));
    QVERIFY(f.service->isPlaying());
    // The stamp comes from the injected clock, which stands still unless advanced, so exact
    // equality is possible.
    QCOMPARE(f.service->nowPlaying().fetchTimestamp, f.clock.now());
    QCOMPARE(log.count(QStringLiteral("MPRIS → \"Song\" by \"Band\" playing=true art=no (preserved=false)")), 1);
}

void TestNowPlayingService::sameTitleKeepsArtworkNewTitleDropsIt()
{
    Fixture f;
    LogCapture log;
    NowPlayingInfo withArt = trackInfo(QStringLiteral("Song"));
    withArt.artwork = redImage();
    f.provider->answerAll(withArt);
    QVERIFY(f.service->hasArtwork());
    QCOMPARE(log.count(QStringLiteral("art=yes")), 1);

    f.service->refresh();
    // The 0.0 makes this a paused record without an image. The old cover stays because the title
    // is the same, while the playing state is still taken from the new answer.
    f.provider->answerAll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0));
    QVERIFY(f.service->hasArtwork());
    QVERIFY(!f.service->isPlaying());
    // The line reports two things: art=no is what the answer carried, preserved=true is that the
    // earlier image was kept.
    QCOMPARE(log.count(QStringLiteral("art=no (preserved=true)")), 1);

    f.service->refresh();
    f.provider->answerAll(trackInfo(QStringLiteral("Other")));
    // A cover must not outlive its title. Dropping it also starts a lookup, keyed by title and
    // artist joined with a bar.
    QVERIFY(!f.service->hasArtwork());
    // Without a network the lookup ends at once with nothing found.
    QVERIFY(f.service->isArtworkFetchInFlight(QStringLiteral("Other|Band")));
}

void TestNowPlayingService::everyAssignmentNotifies()
{
    Fixture f;
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    // Assigning the record it already holds still emits, so two assignments give two signals; the
    // setter does not filter out equal values.
    f.service->setNowPlaying(f.service->nowPlaying());
    f.service->setNowPlaying(f.service->nowPlaying());
    QCOMPARE(changed.size(), 2);
}

void TestNowPlayingService::emptyAnswerRestoresSpotifyFallbackEachTime()
{
    Fixture f;
    LogCapture log;
    f.service->handleSpotifyReport(spotifyTrack(QStringLiteral("Paused"), QStringLiteral("Spot")));
    f.provider->answerAll({}); // start-up refresh and the one the notification asked for
    // Made after the first answers, so only the three rounds of the loop are counted.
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
    // The fake never answers by itself, so each round is a refresh followed by its answer. The
    // first round also answers the start-up request.
    const auto poll = [&f](const NowPlayingInfo &info, int times) {
        for (int i = 0; i < times; ++i) {
            f.service->refresh();
            f.provider->answerAll(info);
        }
    };
    poll(trackInfo(QStringLiteral("Song")), 5);
    poll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0), 3);
    poll({}, 4);
    poll(trackInfo(QStringLiteral("Song")), 2);
    // Fourteen rounds give four lines: playing, paused, empty, playing. The last one is logged
    // again because an answer is compared with the one before it, not with all earlier ones.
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
    // A player is still there but has no title to offer, which is no reason to stop the track.
    // Compare the next test, where the player is gone.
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
    // Starts playing at position 10; the clock then runs 5 s, so the stopped record must hold 10 +
    // 5 = 15. Keeping the old 10 would make the position jump back.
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
    // The track is already stopped, so a second answer without a player has nothing to change and
    // emits nothing.
    QCOMPARE(changed.size(), 1);
}

void TestNowPlayingService::spotifyNotificationBuildsRecord_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<bool>("playing");
    // The position is larger than the duration on purpose: both numbers must arrive as given,
    // without clamping.
    QTest::newRow("playing") << QStringLiteral("Playing") << 0.5 << 12.5 << true;
    QTest::newRow("paused") << QStringLiteral("Paused") << 180.0 << 3.0 << false;
    QTest::newRow("no numbers") << QStringLiteral("Playing") << 0.0 << 0.0 << true;
}

void TestNowPlayingService::spotifyNotificationBuildsRecord()
{
    QFETCH(QString, state);
    QFETCH(double, duration);
    QFETCH(double, elapsed);
    QFETCH(bool, playing);
    Fixture f;
    // Moves the clock away from its value at construction, so the timestamp check proves the
    // record is stamped when the report arrives.
    f.clock.advanceMs(5000);
    LogCapture log;
    const int before = f.provider->requests;
    SpotifyReport report = spotifyTrack(state, QStringLiteral("Spot"));
    report.record.album = QStringLiteral("LP");
    report.record.duration = duration;
    report.record.elapsedAtFetch = elapsed;
    // Goes through the provider, so this also covers the connection between its Spotify reports
    // and the service.
    f.provider->postSpotify(report);
    const NowPlayingInfo &r = f.service->nowPlaying();
    QCOMPARE(r.title, QStringLiteral("Spot"));
    QCOMPARE(r.album, QStringLiteral("LP"));
    QCOMPARE(r.duration, duration);
    QCOMPARE(r.elapsedAtFetch, elapsed);
    QCOMPARE(r.isPlaying, playing);
    QCOMPARE(r.fetchTimestamp, f.clock.now());
    // The report fills both the published record and the fallback that later empty answers
    // restore.
    QVERIFY(f.service->lastSpotifyInfo() == r);
    // A report also triggers one refresh, so the provider gets the chance to answer with its own
    // view of the track.
    QCOMPARE(f.provider->requests, before + 1);
    QCOMPARE(log.count(QStringLiteral("Spotify notification: state=") + state
                       + QStringLiteral(" title=\"Spot\" artist=\"Band\"")),
             1);
}

void TestNowPlayingService::spotifyWithoutTitleChangesNothing()
{
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    LogCapture log;
    // The state says Playing, but without a title there is nothing to publish, so the current
    // track and its listeners are left alone.
    f.service->handleSpotifyReport({SpotifyReport::Kind::untitled, QStringLiteral("Playing"), {}});
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
    QCOMPARE(log.count(QStringLiteral("Spotify notification with empty title — ignoring")), 1);
}

void TestNowPlayingService::spotifyStoppedClearsEvenAnotherPlayersTrack()
{
    Fixture f;
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    LogCapture log;
    // The track on show came from a provider answer, not from Spotify, and is cleared all the
    // same. The fallback goes too; otherwise the next empty answer would bring the stopped track
    // back.
    f.provider->postSpotify({SpotifyReport::Kind::stopped, QStringLiteral("Stopped"), {}});
    QVERIFY(f.service->title().isEmpty());
    QVERIFY(f.service->lastSpotifyInfo().title.isEmpty());
    QCOMPARE(log.count(QStringLiteral("Spotify stopped — clearing nowPlaying")), 1);
    f.service->refresh();
    // The clearing lasts only until the next titled answer, which puts the other player's track
    // back.
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    QCOMPARE(f.service->title(), QStringLiteral("Song"));
}

void TestNowPlayingService::notificationsRefresh()
{
    Fixture f;
    LogCapture log;
    f.provider->notifyChange(NowPlayingProvider::Change::track);
    f.provider->notifyChange(NowPlayingProvider::Change::players);
    // One request from start-up plus one for each notification; both kinds of change are treated
    // alike.
    QCOMPARE(f.provider->requests, 3);
    QCOMPARE(log.count(QStringLiteral("MPRIS change received — refreshing")), 2);
    // Answers are applied one by one, in arrival order.
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.provider->answerAll(trackInfo(QStringLiteral("Song")));
    // Three identical records still give three signals, since equal answers are not merged when
    // published.
    QCOMPARE(changed.size(), 3);
}

void TestNowPlayingService::missingSourceLogsOnce()
{
    LogCapture log;
    ManualClock clock;
    auto *provider = new FakeNowPlayingProvider;
    // Set before the service is built, which is why the fixture is not used: it constructs the
    // service at once. The first flag is the source itself, and the text is the reason repeated in
    // the log.
    provider->caps = {false, false, false, QStringLiteral("Not connected to D-Bus server")};
    NowPlayingService::Options options;
    // A 5 ms poll within a 60 ms wait leaves room for many refresh attempts, so a count of one
    // shows that the warning is not repeated.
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
    service.handleSpotifyReport(spotifyTrack(QStringLiteral("Playing"), QStringLiteral("Spot")));
    QCOMPARE(service.title(), QStringLiteral("Spot"));
}

void TestNowPlayingService::missingCapabilitiesDisableOnlyTheirFeature()
{
    LogCapture log;
    auto *provider = new FakeNowPlayingProvider;
    // The source works while commands and change notifications are missing. The start-up request
    // must still go out, and each missing feature gets one log line.
    provider->caps = {true, false, false, {}};
    NowPlayingService::Options options;
    options.pollIntervalMs = 3'600'000;
    NowPlayingService service(provider, nullptr, options);
    QCOMPARE(provider->requests, 1);
    QVERIFY(!provider->registered);
    QCOMPARE(log.count(QStringLiteral("playback commands not available")), 1);
    QCOMPARE(log.count(QStringLiteral("MPRIS player changes not available")), 1);
    // Without the capability the command stops in the service and never reaches the provider.
    service.sendCommand(Command::nextTrack);
    QVERIFY(provider->commands.isEmpty());
}

// A guiless main still runs an event loop, which the timers need, but requires no display.
QTEST_GUILESS_MAIN(TestNowPlayingService)
#include "tst_nowplayingservice.moc"
