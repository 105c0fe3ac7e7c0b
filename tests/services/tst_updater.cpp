/*
 * Checks the update feed code in two layers. Static functions that compare versions, parse a feed,
 * word a version text and judge a feed address are run through data tables. After that a live
 * service, built by a shared fixture, fetches JSON from a loopback HTTP server, and the tests
 * watch its state, log lines, stored setting and the server's request count. Those tests set the
 * server's response, the stored values and the options before creating the service, then let the
 * event loop run until the expected state appears.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "ProcessFetcher.h"
#include "SettingsStore.h"
#include "UpdateFeed.h"
#include "UpdaterService.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using OptInt = std::optional<int>;
using OptString = std::optional<QString>;
// Qt Test table columns need types known to the meta-type system, and QFETCH must name the same
// type as addColumn.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptString)

namespace {
// JSON written with single quotes, for readable tables.
QByteArray json(const char *text)
{
    // Each single quote is replaced, so an apostrophe inside a value would end that JSON string
    // early.
    return QByteArray(text).replace('\'', '"');
}

const QString kFeedPath = QStringLiteral("/feed.json");

// The default build equals the fixture's running build, so feed("1.2.0") describes exactly the
// installed copy and feed("2.0") a newer one. Arguments are pasted in unescaped and must not
// contain quotes or backslashes.
QByteArray feed(const char *version, const char *build = "7", const char *notes = "Fixes.",
                const char *page = "https://example.org/releases/2.0")
{
    return QByteArrayLiteral("{\"version\":\"") + version + "\",\"build\":\"" + build + "\",\"notes\":\"" + notes
        + "\",\"releasePage\":\"" + page + "\"}";
}

// A service at version 1.2.0 build 7, reading its feed from the loopback server.
struct Fixture {
    // Without a feed the URL in the options stays empty. The default delay of 3,600,000 ms is one
    // hour, so no automatic check can disturb a test that counts requests.
    explicit Fixture(bool withFeed = true, int autoDelayMs = 3'600'000)
    {
        QVERIFY(server.listen());
        UpdaterService::Options o;
        if (withFeed)
            o.feedUrl = QUrl(server.baseUrl().toString() + kFeedPath);
        o.shortVersion = QStringLiteral("1.2.0");
        o.build = QStringLiteral("7");
        // The loopback server speaks plain http, which the service refuses unless this is set.
        o.allowLoopbackHttp = true;
        // Must stay well below the 2000 ms response delay of the "time-out" row, or that row would
        // receive its answer in time.
        o.timeoutMs = 500;
        // Large enough for the short feeds built above, and exceeded by the 4096 padding bytes of
        // the "oversized" row.
        o.maxBytes = 1024;
        o.autoCheckDelayMs = autoDelayMs;
        o.autoCheckIntervalMs = 3'600'000;
        // Kept as a member so that a test can alter single options before it calls make().
        options = o;
    }
    // May be called repeatedly to imitate a restart with the same store. The new service is
    // constructed before the old one is destroyed, and references from earlier calls are invalid
    // afterwards.
    UpdaterService &make()
    {
        service = std::make_unique<UpdaterService>(store, options, &fetcher);
        return *service;
    }

    // Members are destroyed in reverse order, so the service, declared last, goes before the store
    // and fetcher it was given. Keep it last.
    LoopbackHttpServer server;
    // The macro has to expand to a string literal, since QStringLiteral accepts nothing else.
    ProcessFetcher fetcher{QStringLiteral(BRIMLET_FETCH_HELPER)};
    SettingsStore store;
    UpdaterService::Options options;
    std::unique_ptr<UpdaterService> service;
};

// Waits until a running check has ended.
bool settle(UpdaterService &s)
{
    // Both conditions are awaited because the availability flag changes by way of the event loop
    // and may lag behind the state. Returns false after five seconds, ten times the fixture's 500
    // ms time-out. A service without an accepted feed would never satisfy it.
    return QTest::qWaitFor([&] { return s.state() != UpdaterService::State::Checking && s.canCheckForUpdates(); },
                           5000);
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty OptInt means that the two versions cannot be ordered, which is distinct from 0 for
    // equal ones.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<OptInt>("order");
        QTest::newRow("equal") << "1.2.0"
                               << "1.2.0" << OptInt(0);
        QTest::newRow("missing parts are zero") << "1.0"
                                                << "1.0.0" << OptInt(0);
        // As numbers 10 is greater than 9, while a text comparison would put "1.10" before "1.9".
        QTest::newRow("numeric not textual") << "1.10"
                                             << "1.9" << OptInt(1);
        QTest::newRow("older") << "0.9.9"
                               << "1.0" << OptInt(-1);
        QTest::newRow("longer newer") << "1.0.1"
                                      << "1.0" << OptInt(1);
        QTest::newRow("suffix") << "1.0-beta"
                                << "1.0" << OptInt();
        QTest::newRow("empty part") << "1..0"
                                    << "1.0" << OptInt();
        QTest::newRow("empty") << ""
                               << "1.0" << OptInt();
        // QString::toInt accepts a leading plus sign and surrounding spaces, so this row and the
        // next demand stricter parsing than that.
        QTest::newRow("sign") << "+1.0"
                              << "1.0" << OptInt();
        QTest::newRow("spaces") << " 1.0"
                                << "1.0" << OptInt();
        // 99999999999 does not fit a 32-bit int, whose maximum is 2147483647. The result must be
        // "no order", not a wrapped number.
        QTest::newRow("huge part") << "99999999999.0"
                                   << "1.0" << OptInt();
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(OptInt, order);
        // Comparing the optionals themselves keeps "no order" apart from 0, as an empty optional
        // equals only another empty one.
        QCOMPARE(UpdateFeed::compareVersions(a, b), order);
    }

    // The version decides first, and the build counts only between equal versions.
    void isNewer_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("newer");
        // The running copy is 1.2.0 build 7.
        QTest::newRow("higher version") << "1.3"
                                        << "" << true;
        // 1.2.1 beats 1.2.0 although build 1 is below the running build 7.
        QTest::newRow("higher version lower build") << "1.2.1"
                                                    << "1" << true;
        // "1.2" is padded to 1.2.0 and so ties with the running version, after which build 8 beats
        // 7.
        QTest::newRow("same version higher build") << "1.2"
                                                   << "8" << true;
        QTest::newRow("same version same build") << "1.2.0"
                                                 << "7" << false;
        QTest::newRow("same version no build") << "1.2.0"
                                               << "" << false;
        // Reading just the leading digit would give 8 and wrongly offer an update, so a build that
        // is not a plain number must not win a tie.
        QTest::newRow("same version text build") << "1.2.0"
                                                 << "8a" << false;
        QTest::newRow("lower version") << "1.1.9"
                                       << "99" << false;
    }
    void isNewer()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(bool, newer);
        // Notes and page stay empty because the decision rests on version and build alone.
        const UpdateFeedEntry entry{version, build, QString(), QUrl()};
        QCOMPARE(UpdateFeed::isNewer(entry, QStringLiteral("1.2.0"), QStringLiteral("7")), newer);
    }

    // A missing or unusable version rejects the whole feed, while an unsuitable page address is
    // merely dropped and the entry kept. Rows that expect failure still fill the remaining cells,
    // since a row needs a value for each column.
    void parseFeed_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QUrl>("page");
        const QUrl page(QStringLiteral("https://example.org/r"));
        QTest::newRow("full") << json("{'version':'2.0','build':'9','notes':'n','releasePage':'https://example.org/r'}")
                              << true << "2.0"
                              << "9" << page;
        // A build given as a JSON number is turned into text, whereas the "number version" row
        // shows that a version must be a string.
        QTest::newRow("numeric build") << json("{'version':'2.0','build':12}") << true << "2.0"
                                       << "12" << QUrl();
        QTest::newRow("unknown members") << json("{'version':'2.0','extra':[1]}") << true << "2.0"
                                         << "" << QUrl();
        // Here and in the next two rows the version survives, but a page that is not https comes
        // back as an empty URL.
        QTest::newRow("http page dropped")
            << json("{'version':'2.0','releasePage':'http://example.org/r'}") << true << "2.0"
            << "" << QUrl();
        QTest::newRow("script page dropped")
            << json("{'version':'2.0','releasePage':'javascript:alert(1)'}") << true << "2.0"
            << "" << QUrl();
        QTest::newRow("file page dropped")
            << json("{'version':'2.0','releasePage':'file:///etc/passwd'}") << true << "2.0"
            << "" << QUrl();
        QTest::newRow("no version") << json("{'build':'9'}") << false << ""
                                    << "" << QUrl();
        QTest::newRow("number version") << json("{'version':2}") << false << ""
                                        << "" << QUrl();
        QTest::newRow("text version") << json("{'version':'latest'}") << false << ""
                                      << "" << QUrl();
        QTest::newRow("array") << json("[{'version':'2.0'}]") << false << ""
                               << "" << QUrl();
        QTest::newRow("html error page") << QByteArray("<html>502</html>") << false << ""
                                         << "" << QUrl();
        QTest::newRow("empty") << QByteArray() << false << ""
                               << "" << QUrl();
    }
    void parseFeed()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const auto entry = UpdateFeed::parse(json);
        QCOMPARE(entry.has_value(), ok);
        // A rejected feed yields an empty optional, which must not be dereferenced below.
        if (!ok)
            return;
        QTEST(entry->version, "version");
        QTEST(entry->build, "build");
        QTEST(entry->releasePage, "page");
    }

    // Overlong notes are cut to the limit and do not cause the feed to be refused. The 20000
    // characters must exceed kMaxNotesChars for this to prove anything.
    void notesAreCapped()
    {
        const QByteArray longNotes(20000, 'x');
        const auto entry =
            UpdateFeed::parse(QByteArrayLiteral("{\"version\":\"2.0\",\"notes\":\"") + longNotes + "\"}");
        QVERIFY(entry);
        QCOMPARE(entry->notes.size(), UpdateFeed::kMaxNotesChars);
    }

    // Each missing part is replaced by a question mark on its own, so a known version still shows
    // beside an unknown build.
    void versionText_data()
    {
        QTest::addColumn<OptString>("shortVersion");
        QTest::addColumn<OptString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << OptString(QStringLiteral("0.1.0")) << OptString(QStringLiteral("42"))
                              << "Version 0.1.0 (42)";
        QTest::newRow("no build") << OptString(QStringLiteral("1.0")) << OptString() << "Version 1.0 (?)";
        QTest::newRow("neither") << OptString() << OptString() << "Version ? (?)";
    }
    void versionText()
    {
        QFETCH(OptString, shortVersion);
        QFETCH(OptString, build);
        QTEST(UpdaterService::versionText(shortVersion, build), "text");
    }

    // The loopback flag admits plain http for a loopback host only. It opens neither http to other
    // hosts nor file addresses, and https needs no flag.
    void feedAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopbackAllowed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://example.org/feed.json" << false << true;
        QTest::newRow("http") << "http://example.org/feed.json" << false << false;
        QTest::newRow("http elsewhere in tests") << "http://example.org/feed.json" << true << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/feed.json" << true << true;
        QTest::newRow("http loopback not allowed") << "http://127.0.0.1:8080/feed.json" << false << false;
        QTest::newRow("file") << "file:///tmp/feed.json" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void feedAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, loopbackAllowed);
        QTEST(UpdaterService::isAcceptableFeedUrl(QUrl(url), loopbackAllowed), "accepted");
    }

    void canCheckFollowsTheEventLoopAndTheFeed()
    {
        {
            Fixture f;
            // Capturing has to begin before make(), because the line expected below is logged
            // during construction.
            LogCapture log("brimlet.Updater");
            UpdaterService &s = f.make();
            // Disabled until the first value has passed through the event loop.
            QVERIFY(!s.canCheckForUpdates());
            QTRY_VERIFY(s.canCheckForUpdates());
            QCOMPARE(log.countExact(
                         QStringLiteral("UpdaterService initialized (feed=%1)").arg(f.options.feedUrl.toString())),
                     1);
        }
        {
            Fixture f(false);
            LogCapture log("brimlet.Updater");
            UpdaterService &s = f.make();
            QCOMPARE(log.countExact(QStringLiteral("UpdaterService initialized (feed=nil)")), 1);
            // Lets the event loop run first, so that the false below is a settled value and not
            // just the initial one.
            QTest::qWait(50);
            QVERIFY(!s.canCheckForUpdates());
            // Without a feed the request is ignored: the state stays Idle and does not turn to
            // Failed.
            s.checkForUpdates();
            QCOMPARE(s.state(), UpdaterService::State::Idle);
        }
        {
            // A plain http feed in a release build is refused outright.
            Fixture f;
            // Has to be changed before make(), which hands the options to the service.
            f.options.allowLoopbackHttp = false;
            UpdaterService &s = f.make();
            QTest::qWait(50);
            QVERIFY(!s.canCheckForUpdates());
            QCOMPARE(s.feedUrl(), QUrl());
        }
    }

    // Failures of different kinds, such as HTTP status, unreadable body, size and time, share one
    // state and one text.
    void checkResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<UpdaterService::State>("state");
        QTest::addColumn<QString>("statusText");
        using S = UpdaterService::State;
        QTest::newRow("newer") << feed("2.0") << 200 << 0 << S::UpdateAvailable
                               << "Brimlet 2.0 is available (you have 1.2.0).";
        // Version and default build 7 both equal the running copy, so nothing newer is found.
        QTest::newRow("same") << feed("1.2.0") << 200 << 0 << S::UpToDate << "Brimlet is up to date (version 1.2.0).";
        QTest::newRow("older") << feed("1.1") << 200 << 0 << S::UpToDate << "Brimlet is up to date (version 1.2.0).";
        // The body is a valid newer feed, so the failure can come only from the status code.
        QTest::newRow("not found") << feed("2.0") << 404 << 0 << S::Failed << "Could not check for updates.";
        QTest::newRow("server error") << feed("2.0") << 500 << 0 << S::Failed << "Could not check for updates.";
        QTest::newRow("garbage") << QByteArray("not json") << 200 << 0 << S::Failed << "Could not check for updates.";
        // Leading spaces are legal JSON whitespace, so this body would parse. It fails because it
        // is longer than the 1024 bytes allowed.
        QTest::newRow("oversized") << QByteArray(4096, ' ') + feed("2.0") << 200 << 0 << S::Failed
                                   << "Could not check for updates.";
        QTest::newRow("time-out") << feed("2.0") << 200 << 2000 << S::Failed << "Could not check for updates.";
    }
    void checkResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(UpdaterService::State, state);

        Fixture f;
        LoopbackHttpServer::Response response;
        response.status = status;
        response.body = body;
        response.delayMs = delayMs;
        f.server.setResponse(kFeedPath, response);
        LogCapture log("brimlet.Updater");
        UpdaterService &s = f.make();
        // A new service starts out disabled, so the check is requested only once it reports that
        // it can run.
        QTRY_VERIFY(s.canCheckForUpdates());

        s.checkForUpdates();
        QCOMPARE(log.countExact(QStringLiteral("user requested update check")), 1);
        // Disabled while the check runs.
        QCOMPARE(s.state(), UpdaterService::State::Checking);
        QVERIFY(!s.canCheckForUpdates());
        // A second request during a running check must be dropped. The request count of 1 below
        // proves that it neither started another fetch nor queued one.
        s.checkForUpdates();
        QVERIFY(settle(s));
        QCOMPARE(f.server.requestCount(kFeedPath), 1);
        QCOMPARE(s.state(), state);
        QTEST(s.statusText(), "statusText");
        if (state == UpdaterService::State::UpdateAvailable) {
            QCOMPARE(s.releaseNotes(), QStringLiteral("Fixes."));
            QCOMPARE(s.releasePageUrl(), QUrl(QStringLiteral("https://example.org/releases/2.0")));
        } else {
            // The "same" and "older" feeds also carry notes and a page, yet these are exposed only
            // when an update is available.
            QCOMPARE(s.releaseNotes(), QString());
            QCOMPARE(s.releasePageUrl(), QUrl());
        }
    }

    void automaticSettingIsStoredAndLogged()
    {
        Fixture f;
        const QString key = QLatin1String(UpdaterService::kAutomaticKey);
        {
            LogCapture log("brimlet.Updater");
            UpdaterService &s = f.make();
            QVERIFY(!s.automaticallyChecksForUpdates());
            // The spy and the reference live in this inner block, so they are gone before the next
            // make() replaces the service they refer to.
            QSignalSpy changed(&s, &UpdaterService::automaticallyChecksForUpdatesChanged);
            s.setAutomaticallyChecksForUpdates(true);
            QCOMPARE(f.store.boolValue(key), std::optional<bool>(true));
            QCOMPARE(log.countExact(QStringLiteral("automaticallyChecksForUpdates -> true")), 1);
            // Every assignment writes and logs, also an equal one.
            s.setAutomaticallyChecksForUpdates(true);
            QCOMPARE(log.countExact(QStringLiteral("automaticallyChecksForUpdates -> true")), 2);
            // The change signal follows the same rule as the log and is emitted for the equal
            // assignment too.
            QCOMPARE(changed.count(), 2);
        }
        // Read once, at creation.
        UpdaterService &again = f.make();
        QVERIFY(again.automaticallyChecksForUpdates());
        // A stored value of the wrong type counts as off.
        f.store.setString(key, QStringLiteral("yes"));
        QVERIFY(!f.make().automaticallyChecksForUpdates());
    }

    void automaticCheckRunsOnlyWhenOn()
    {
        {
            // A start delay of 20 ms makes the automatic check observable, while the one-hour
            // interval keeps a second one out of the test.
            Fixture f(true, 20);
            f.server.setResponse(kFeedPath, feed("2.0"));
            f.make();
            // Ten times the start delay, so a check that ignored the switched-off setting would
            // have reached the server by now.
            QTest::qWait(200);
            QCOMPARE(f.server.requestCount(), 0);
            // Turning the setting on after the delay has already passed must still lead to a
            // check, without a new service.
            f.service->setAutomaticallyChecksForUpdates(true);
            QTRY_COMPARE(f.service->state(), UpdaterService::State::UpdateAvailable);
            QCOMPARE(f.server.requestCount(kFeedPath), 1);
        }
        {
            Fixture f(true, 20);
            // Stored before make(), because the service reads the setting once, when it is
            // created.
            f.store.setBool(QLatin1String(UpdaterService::kAutomaticKey), true);
            f.server.setResponse(kFeedPath, feed("1.0"));
            f.make();
            QTRY_COMPARE(f.service->state(), UpdaterService::State::UpToDate);
            // After switching off, waiting five start delays must bring no request beyond the one
            // already made.
            f.service->setAutomaticallyChecksForUpdates(false);
            QTest::qWait(100);
            QCOMPARE(f.server.requestCount(kFeedPath), 1);
        }
    }
};

// Provides an application object without a GUI, enough for the event loop that the waits rely on.
// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
