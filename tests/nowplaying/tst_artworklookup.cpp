/*
 * Checks how a cover is found for the playing track, from the search address to the picture shown,
 * against a loopback HTTP server. The table-driven slots at the start test ArtworkCatalogue's
 * functions directly; the others build a Fixture, report a track with play() and watch the
 * service. A lookup first asks /search, takes a picture address from the JSON and then fetches
 * that picture; its key is "title|artist". Remembered failures age by the manual clock, but
 * requests run in real time. Tests therefore wait for a lookup to leave the in-flight state before
 * they replay its track.
 */
#include "ArtworkCatalogue.h"
#include "Clock.h"
#include "LoopbackHttpServer.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"
#include "ProcessFetcher.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// One flat colour in a lossless format, so a test can compare a pixel exactly. The result is also
// far below the 4096-byte limit that unusableAnswersFindNothing() sets.
QByteArray imageBytes(QColor colour = Qt::green)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// The address is pasted into the JSON as it is, so it must not contain quotes or backslashes.
QByteArray searchAnswer(const QString &artworkUrl)
{
    return R"({"resultCount":1,"results":[{"trackName":"x","artworkUrl100":")" + artworkUrl.toUtf8() + R"("}]})";
}
} // namespace

// Each slot that needs a service builds its own Fixture, so cached covers, remembered failures and
// request counts do not carry over from one test to the next.
class TestArtworkLookup : public QObject
{
    Q_OBJECT

    // A service over a hand-answered provider, looking artwork up on a loopback catalogue.
    struct Fixture {
        LoopbackHttpServer http;
        ProcessFetcher network{QStringLiteral(BRIMLET_FETCH_HELPER)};
        ManualClock clock;
        FakeNowPlayingProvider *provider = new FakeNowPlayingProvider;
        // Declared after the server, fetcher and clock it is given pointers or addresses of, so it
        // is destroyed before them. Keep that order when adding members.
        std::unique_ptr<NowPlayingService> service;
        LogCapture log;

        // `tweak` runs after the defaults are set and before the service is built, so a test can
        // override any option it names.
        explicit Fixture(std::function<void(NowPlayingService::Options &)> tweak = {})
        {
            http.listen();
            NowPlayingService::Options options;
            // One hour for both timers, far longer than a test runs. After start-up, requests to
            // the provider then come from what the test does and not from a timer.
            options.pollIntervalMs = 3'600'000;
            options.startupRetryMs = 3'600'000;
            options.catalogueBaseUrl = http.baseUrl();
            options.clock = &clock;
            if (tweak)
                tweak(options);
            service = std::make_unique<NowPlayingService>(provider, &network, options);
            // Clears the request made during construction with an empty answer, so the first
            // play() does not answer a leftover one with its track.
            provider->answerAll({}); // the start-up request
        }
        QString artUrl(const QString &name = QStringLiteral("100x100bb.jpg")) const
        {
            return http.baseUrl().toString() + QStringLiteral("/art/") + name;
        }
        // The catalogue knows every track and answers with a green cover.
        void serveCover()
        {
            // The search names the 100x100bb picture but the cover is served under 600x600bb,
            // because the lookup rewrites the size before fetching.
            http.setResponse(QStringLiteral("/search"), searchAnswer(artUrl()));
            http.setResponse(QStringLiteral("/art/600x600bb.jpg"), {200, "image/png", imageBytes(), 0});
        }
        void play(const QString &title, const QString &artist = QStringLiteral("Band"))
        {
            // refresh() makes the service ask, and answerAll() calls the waiting callback
            // directly. The track is therefore known when play() returns, and only the network
            // part is still to come.
            service->refresh();
            provider->answerAll(trackInfo(title, artist));
        }
        // Counts the searches alone; picture downloads go to /art/ and are not included.
        int searches() const { return http.requestCount(QStringLiteral("/search")); }
    };

private Q_SLOTS:
    void searchUrlEncodesTheTerm_data();
    void searchUrlEncodesTheTerm();
    void searchAnswerShapes_data();
    void searchAnswerShapes();
    void artworkAddresses_data();
    void artworkAddresses();

    void foundArtworkIsApplied();
    void emptyTitleStartsNoSearch();
    void oneSearchPerKeyAtATime();
    void skippingTracksKeepsFewSearchesOpen();
    void failuresAreRememberedForTenMinutes();
    void rememberedFailuresStayBounded();
    void unusableAnswersFindNothing_data();
    void unusableAnswersFindNothing();
    void slowCatalogueTimesOut();
    void lateImageIsCachedNotShown();
    void spotifyFallbackReceivesTheArtwork();
    void cacheKeepsTheMostRecentlyUsed();
};

// The expected term is the artist, a space and the title, percent-encoded as UTF-8: "Björk Café"
// becomes Bj%C3%B6rk%20Caf%C3%A9.
void TestArtworkLookup::searchUrlEncodesTheTerm_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("plain") << QStringLiteral("Song") << QStringLiteral("Band")
                           << QByteArray("term=Band%20Song&entity=song&limit=3");
    QTest::newRow("ampersand") << QStringLiteral("Rock & Roll") << QStringLiteral("Band")
                               << QByteArray("term=Band%20Rock%20%26%20Roll&entity=song&limit=3");
    // The title must stay inside the term. Its & turns into %26 and its = into %3D, so the query
    // still has a single limit parameter, 3.
    QTest::newRow("injected parameter") << QStringLiteral("x&limit=200") << QStringLiteral("Band")
                                        << QByteArray("term=Band%20x%26limit%3D200&entity=song&limit=3");
    // A bare plus is commonly decoded as a space, and a bare # would start the fragment and cut
    // off the rest of the query.
    QTest::newRow("plus and hash") << QStringLiteral("C++ #1") << QStringLiteral("A/B")
                                   << QByteArray("term=A%2FB%20C%2B%2B%20%231&entity=song&limit=3");
    QTest::newRow("non-ASCII") << QStringLiteral("Café") << QStringLiteral("Björk")
                               << QByteArray("term=Bj%C3%B6rk%20Caf%C3%A9&entity=song&limit=3");
}

void TestArtworkLookup::searchUrlEncodesTheTerm()
{
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QByteArray, query);
    const QUrl url = ArtworkCatalogue::searchUrl(QUrl(QStringLiteral("https://itunes.apple.com")), title, artist);
    QCOMPARE(url.toEncoded(), QByteArray("https://itunes.apple.com/search?") + query);

    // And so it reaches the server.
    Fixture f;
    f.play(title, artist);
    // No response is set up for this server, as only the target of the request matters here.
    QTRY_COMPARE(f.searches(), 1);
    QCOMPARE(f.http.requestTargets().constFirst(), QByteArray("/search?") + query);
}

// An empty expected address means that the answer yields no picture.
void TestArtworkLookup::searchAnswerShapes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("url");
    QTest::newRow("not JSON") << QByteArray("<html>404</html>") << QString();
    QTest::newRow("array") << QByteArray("[]") << QString();
    QTest::newRow("no results") << QByteArray(R"({"resultCount":0})") << QString();
    QTest::newRow("results not an array") << QByteArray(R"({"results":{}})") << QString();
    QTest::newRow("empty results") << QByteArray(R"({"results":[]})") << QString();
    QTest::newRow("element not an object") << QByteArray(R"({"results":[1]})") << QString();
    QTest::newRow("no artworkUrl100") << QByteArray(R"({"results":[{"artworkUrl60":"https://a/60.jpg"}]})")
                                      << QString();
    QTest::newRow("artworkUrl100 not text") << QByteArray(R"({"results":[{"artworkUrl100":5}]})") << QString();
    // Only the first result counts: the second has a usable address, and still nothing is found.
    QTest::newRow("first only") << QByteArray(R"({"results":[{"x":1},{"artworkUrl100":"https://a/100x100bb.jpg"}]})")
                                << QString();
    // The size piece 100x100bb becomes 600x600bb. The next two rows show that an address without
    // that exact lower-case piece is passed on unchanged.
    QTest::newRow("rewritten") << QByteArray(
        R"({"results":[{"artworkUrl100":"https://a/b/100x100bb.jpg"},{"artworkUrl100":"https://c"}]})")
                               << QStringLiteral("https://a/b/600x600bb.jpg");
    QTest::newRow("no size piece") << QByteArray(R"({"results":[{"artworkUrl100":"https://a/cover.jpg"}]})")
                                   << QStringLiteral("https://a/cover.jpg");
    QTest::newRow("case-sensitive") << QByteArray(R"({"results":[{"artworkUrl100":"https://a/100X100BB.jpg"}]})")
                                    << QStringLiteral("https://a/100X100BB.jpg");
}

void TestArtworkLookup::searchAnswerShapes()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, url);
    // value_or() folds "no address" into an empty string, so one column can describe both
    // outcomes.
    QCOMPARE(ArtworkCatalogue::artworkUrl(json).value_or(QString()), url);
}

// The rows fix the rule: https is allowed on another host, while plain http is allowed only at the
// catalogue's own origin. The port is part of that origin, so 4711 passes and 4712 does not.
void TestArtworkLookup::artworkAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << QStringLiteral("https://is1-ssl.mzstatic.com/a/600x600bb.jpg") << true;
    QTest::newRow("http elsewhere") << QStringLiteral("http://is1.mzstatic.com/a.jpg") << false;
    QTest::newRow("catalogue origin") << QStringLiteral("http://127.0.0.1:4711/art.jpg") << true;
    QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:4712/art.jpg") << false;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA") << false;
    QTest::newRow("qrc") << QStringLiteral("qrc:/x.png") << false;
}

void TestArtworkLookup::artworkAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(ArtworkCatalogue::isAllowedArtworkUrl(QUrl(url), QUrl(QStringLiteral("http://127.0.0.1:4711"))), allowed);
}

void TestArtworkLookup::foundArtworkIsApplied()
{
    Fixture f;
    f.serveCover();
    // Connected before the track is played, so it sees both expected signals: one for the new
    // track and one for its cover.
    QSignalSpy changed(f.service.get(), &NowPlayingService::nowPlayingChanged);
    f.play(QStringLiteral("Song"));
    // Needs no waiting, because the lookup is marked as open before play() returns.
    QVERIFY(f.service->isArtworkFetchInFlight(QStringLiteral("Song|Band")));
    QTRY_VERIFY(f.service->hasArtwork());
    QCOMPARE(f.service->artwork().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(f.http.requestCount(QStringLiteral("/art/600x600bb.jpg")), 1);
    QCOMPARE(f.log.count(QStringLiteral("catalogue artwork applied for \"Song\"")), 1);
    QCOMPARE(changed.size(), 2);
    // The cover may be visible a moment before the lookup is closed, so this is waited for.
    QTRY_VERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("Song|Band")));

    // The same track later: the cached cover, no new search.
    f.play(QStringLiteral("Other"));
    f.play(QStringLiteral("Song"));
    // Checked without waiting: a cached cover has to be there as soon as play() returns.
    QVERIFY(f.service->hasArtwork());
    QTRY_COMPARE(f.searches(), 2); // only "Other"
}

void TestArtworkLookup::emptyTitleStartsNoSearch()
{
    Fixture f;
    f.serveCover();
    NowPlayingInfo untitled;
    untitled.artist = QStringLiteral("Band");
    // Calls the lookup directly, so the empty title is judged by the lookup itself and not by an
    // earlier step.
    f.service->lookUpArtwork(untitled);
    QVERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("|Band")));
    // Gives a request started by mistake time to arrive. The count that follows covers all paths,
    // not just /search.
    QTest::qWait(100);
    QCOMPARE(f.http.requestCount(), 0);
}

void TestArtworkLookup::oneSearchPerKeyAtATime()
{
    Fixture f;
    // The answer is held back so that the first search is still open when the second and third
    // play() arrive.
    f.http.setResponse(QStringLiteral("/search"), {200, "application/json", R"({"results":[]})", 300});
    for (int i = 0; i < 3; ++i)
        f.play(QStringLiteral("Song"));
    QTRY_VERIFY(f.log.count(QStringLiteral("artwork catalogue found nothing for \"Song\"")) == 1);
    QCOMPARE(f.searches(), 1);
}

void TestArtworkLookup::skippingTracksKeepsFewSearchesOpen()
{
    Fixture f;
    f.http.setResponse(QStringLiteral("/search"), {200, "application/json", R"({"results":[]})", 300});
    // All fifty tracks are reported while the first answers are still held back. Only "Song 0" and
    // "Song 1" get a search; the other 48 find both places taken.
    for (int i = 0; i < 50; ++i)
        f.play(QStringLiteral("Song %1").arg(i));
    QTest::qWait(100);
    QCOMPARE(f.searches(), 2);
    // Once those answer, the track now playing gets its search.
    QTRY_COMPARE(f.log.count(QStringLiteral("artwork catalogue found nothing for")), 2);
    // The log line can come before the place is freed, so wait for "Song 1" to close before
    // playing on.
    QTRY_VERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("Song 1|Band")));
    f.play(QStringLiteral("Song 49"));
    QTRY_COMPARE(f.searches(), 3);
    QVERIFY(f.http.requestTargets().constLast().contains("Song%2049"));
}

void TestArtworkLookup::failuresAreRememberedForTenMinutes()
{
    Fixture f;
    f.http.setResponse(QStringLiteral("/search"), R"({"results":[]})");
    f.play(QStringLiteral("Unknown"));
    QTRY_COMPARE(f.log.count(QStringLiteral("artwork catalogue found nothing for \"Unknown\"")), 1);
    // A replay during an open lookup would be ignored for that reason alone, so the lookup must be
    // over before the memory of failures is tested.
    QTRY_VERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("Unknown|Band")));
    for (int i = 0; i < 5; ++i)
        f.play(QStringLiteral("Unknown"));
    // The failure was stored at clock time 0 of this test's count. At 599,999 ms it still blocks a
    // search; the single millisecond added further down makes it 600,000 and lets one through.
    f.clock.advanceMs(10 * 60 * 1000 - 1);
    f.play(QStringLiteral("Unknown"));
    QTest::qWait(100);
    QCOMPARE(f.searches(), 1);
    f.clock.advanceMs(1);
    f.play(QStringLiteral("Unknown"));
    QTRY_COMPARE(f.searches(), 2);
}

void TestArtworkLookup::rememberedFailuresStayBounded()
{
    // Small enough to overflow quickly: twelve tracks fail, so 0 to 3 are dropped and 4 to 11
    // remain.
    const int limit = 8;
    Fixture f([limit](NowPlayingService::Options &o) { o.maxFailedLookups = limit; });
    f.http.setResponse(QStringLiteral("/search"), R"({"results":[]})");
    const auto fail = [&f](const QString &title) {
        f.play(title);
        // Also true at once when play() started no search, so the result alone does not prove that
        // one ran. The request counts show that.
        return QTest::qWaitFor([&] { return !f.service->isArtworkFetchInFlight(title + QStringLiteral("|Band")); },
                               5000);
    };
    // Skipping through a long playlist the catalogue does not know.
    for (int i = 0; i < limit + 4; ++i) {
        QVERIFY(fail(QStringLiteral("Track %1").arg(i)));
        // Gives each failure its own time, so it is clear which one is the oldest.
        f.clock.advanceMs(1);
    }
    QCOMPARE(f.service->failedLookupCount(), limit);
    // The oldest made room; the newest are still left alone.
    const int searches = f.searches();
    // "Track 11", the newest failure, must not be searched again, whereas "Track 0" below has been
    // dropped and costs one more search.
    f.play(QStringLiteral("Track %1").arg(limit + 3));
    QTest::qWait(50);
    QCOMPARE(f.searches(), searches);
    QVERIFY(fail(QStringLiteral("Track 0")));
    QCOMPARE(f.searches(), searches + 1);

    // Once their ten minutes are over, they are dropped.
    f.clock.advanceMs(10 * 60 * 1000);
    // Even "Track 0", which failed again just before the clock moved, is now exactly ten minutes
    // old. Only the failure of "Another" is left.
    QVERIFY(fail(QStringLiteral("Another")));
    QCOMPARE(f.service->failedLookupCount(), 1);
}

// The rows are built before a server exists, so <base> marks where the test puts the server's
// address. An empty artPath means that no picture is served for that row.
void TestArtworkLookup::unusableAnswersFindNothing_data()
{
    QTest::addColumn<int>("searchStatus");
    QTest::addColumn<QByteArray>("searchBody");
    QTest::addColumn<QString>("artPath");
    QTest::addColumn<QByteArray>("artBody");
    const QByteArray ok = "<base>/art/100x100bb.jpg";
    QTest::newRow("error page") << 404 << QByteArray("<html>Not Found</html>") << QString() << QByteArray();
    // Body and picture are both usable here, so the status 500 is the only reason to refuse.
    QTest::newRow("error status with JSON")
        << 500 << QByteArray(searchAnswer(QStringLiteral("<base>/art/100x100bb.jpg")))
        << QStringLiteral("/art/600x600bb.jpg") << imageBytes();
    // JSON allows trailing spaces, so this answer differs from a good one only in its length,
    // which passes the limit of 4096 bytes.
    QTest::newRow("oversized search") << 200
                                      << QByteArray(searchAnswer(QStringLiteral("<base>/art/100x100bb.jpg"))
                                                    + QByteArray(8192, ' '))
                                      << QStringLiteral("/art/600x600bb.jpg") << imageBytes();
    // A valid picture padded with 8192 zero bytes: the size limit is what has to stop it.
    QTest::newRow("oversized image") << 200 << QByteArray(searchAnswer(QStringLiteral("<base>/art/100x100bb.jpg")))
                                     << QStringLiteral("/art/600x600bb.jpg")
                                     << QByteArray(imageBytes() + QByteArray(8192, 0));
    QTest::newRow("not an image") << 200 << QByteArray(searchAnswer(QStringLiteral("<base>/art/100x100bb.jpg")))
                                  << QStringLiteral("/art/600x600bb.jpg") << QByteArray("not an image");
    QTest::newRow("plain http elsewhere")
        << 200 << QByteArray(searchAnswer(QStringLiteral("http://localhost:1/100x100bb.jpg"))) << QString()
        << QByteArray();
    QTest::newRow("file URL") << 200 << QByteArray(searchAnswer(QStringLiteral("file:///etc/hostname"))) << QString()
                              << QByteArray();
}

void TestArtworkLookup::unusableAnswersFindNothing()
{
    QFETCH(int, searchStatus);
    QFETCH(QByteArray, searchBody);
    QFETCH(QString, artPath);
    QFETCH(QByteArray, artBody);
    // Both limits lie between the normal answers and the padded ones, so only the two oversized
    // rows exceed them.
    Fixture f([](NowPlayingService::Options &o) {
        o.maxSearchBytes = 4096;
        o.maxImageBytes = 4096;
    });
    searchBody.replace("<base>", f.http.baseUrl().toString().toUtf8());
    f.http.setResponse(QStringLiteral("/search"), searchBody, searchStatus);
    if (!artPath.isEmpty())
        f.http.setResponse(artPath, {200, "image/png", artBody, 0});
    f.play(QStringLiteral("Song"));
    // Whatever the cause, the lookup must end in this one log line, exactly once.
    QTRY_COMPARE(f.log.count(QStringLiteral("artwork catalogue found nothing for \"Song\"")), 1);
    QVERIFY(!f.service->hasArtwork());
    QTRY_VERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("Song|Band")));
}

void TestArtworkLookup::slowCatalogueTimesOut()
{
    Fixture f([](NowPlayingService::Options &o) { o.requestTimeoutMs = 150; });
    // The answer itself is good but comes much later than the 150 ms allowed, so only the time-out
    // can make this lookup fail.
    f.http.setResponse(QStringLiteral("/search"), {200, "application/json", searchAnswer(f.artUrl()), 5000});
    QElapsedTimer timer;
    timer.start();
    f.play(QStringLiteral("Song"));
    QTRY_COMPARE(f.log.count(QStringLiteral("artwork catalogue found nothing for \"Song\"")), 1);
    // Generous enough for a slow machine to start the fetch helper, yet below the 5000 of the
    // delayed answer, so waiting for that answer would fail.
    QVERIFY(timer.elapsed() < 3000);
}

void TestArtworkLookup::lateImageIsCachedNotShown()
{
    Fixture f;
    // "Next" is unknown to the catalogue and so not searched again.
    f.http.setResponse(QStringLiteral("/search"), R"({"results":[]})");
    // "Next" has to fail before the good answers are set up. Its remembered failure then keeps the
    // second play() of it from finding the cover that the server offers by that time.
    f.play(QStringLiteral("Next"));
    QTRY_COMPARE(f.log.count(QStringLiteral("found nothing for \"Next\"")), 1);
    QTRY_VERIFY(!f.service->isArtworkFetchInFlight(QStringLiteral("Next|Band")));
    // The delay leaves time to switch from "Song" to "Next" while the search for "Song" is still
    // open.
    f.http.setResponse(QStringLiteral("/search"), {200, "application/json", searchAnswer(f.artUrl()), 200});
    f.http.setResponse(QStringLiteral("/art/600x600bb.jpg"), {200, "image/png", imageBytes(), 0});
    f.play(QStringLiteral("Song"));
    f.play(QStringLiteral("Next"));
    QTRY_VERIFY(f.service->hasCachedArtwork(QStringLiteral("Song|Band")));
    QCOMPARE(f.service->title(), QStringLiteral("Next"));
    QVERIFY(!f.service->hasArtwork());
    // The cover went into the cache under the key of "Song" and must not have been shown for the
    // track that replaced it.
    QCOMPARE(f.log.count(QStringLiteral("catalogue artwork applied")), 0);
    const int searches = f.searches();
    f.play(QStringLiteral("Song"));
    QVERIFY(f.service->hasArtwork()); // at once, from the cache
    QTest::qWait(50);
    QCOMPARE(f.searches(), searches);
}

void TestArtworkLookup::spotifyFallbackReceivesTheArtwork()
{
    Fixture f;
    f.serveCover();
    // This report goes straight to the service and not through the provider's answers, so the
    // track shown comes from the Spotify fallback.
    f.service->handleSpotifyReport(spotifyTrack(QStringLiteral("Playing"), QStringLiteral("Spot")));
    QTRY_VERIFY(f.service->hasArtwork());
    // The cover has to be stored in the fallback record as well, not just shown, or restoring that
    // record later would lose it.
    QVERIFY(!f.service->lastSpotifyInfo().artwork.isNull());
    // An empty answer later restores the fallback with its cover.
    f.provider->answerAll({});
    QCOMPARE(f.service->title(), QStringLiteral("Spot"));
    QVERIFY(f.service->hasArtwork());
}

void TestArtworkLookup::cacheKeepsTheMostRecentlyUsed()
{
    Fixture f([](NowPlayingService::Options &o) { o.artworkCacheSize = 2; });
    f.serveCover();
    // Waiting for hasArtwork() means something only if a new track first drops the previous cover;
    // otherwise it would be true at once.
    const auto fetched = [&f](const QString &title) {
        f.play(title);
        return QTest::qWaitFor([&] { return f.service->hasArtwork(); }, 5000);
    };
    QVERIFY(fetched(QStringLiteral("A")));
    QVERIFY(fetched(QStringLiteral("B")));
    f.play(QStringLiteral("A")); // a cache hit makes A the most recent
    QVERIFY(f.service->hasArtwork());
    // With room for two, the hit above left B as the least recently used, so storing C pushes out
    // B. Without that hit it would have been A.
    QVERIFY(fetched(QStringLiteral("C")));
    QVERIFY(f.service->hasCachedArtwork(QStringLiteral("A|Band")));
    QVERIFY(!f.service->hasCachedArtwork(QStringLiteral("B|Band")));
    QVERIFY(f.service->hasCachedArtwork(QStringLiteral("C|Band")));
}

// QImage works without a GUI application, and the waits need only an event loop, so no display is
// required.
QTEST_GUILESS_MAIN(TestArtworkLookup)
#include "tst_artworklookup.moc"
