/*
 * Checks the weather display from the inside out: first the parsing of a code, the choice of a
 * symbol and the reading of a whole document, as tables of input and expected result, then the
 * running service. For the latter, a local HTTP server plays the weather site and WeatherService
 * fetches from it through a ProcessFetcher. The service starts its first fetch on construction, so
 * a test sets the server's answer before it creates the service. Results arrive through the event
 * loop, which is why signal spies and timed waits come before the comparisons.
 */
#include "LoopbackHttpServer.h"
#include "ProcessFetcher.h"
#include "WeatherReading.h"
#include "WeatherService.h"

#include <QSignalSpy>
#include <QTest>

using WeatherReading::Reading;

namespace {
// The text is pasted between the brackets as it is, so an empty one gives an empty array and
// "{...}, 3" an array of two elements.
QByteArray doc(const QByteArray &condition)
{
    return "{\"current_condition\": [" + condition + "], \"nearest_area\": []}";
}

// Temperature and code are strings in this format, not JSON numbers. The parser insists on that,
// as the tables below show.
const QByteArray kGood =
    doc(R"({"temp_C": "7", "weatherDesc": [{"value": "Light rain"}], "weatherCode": "296", "humidity": "80"})");
const QByteArray kSunny = doc(R"({"temp_C": "21", "weatherDesc": [{"value": "Sunny"}], "weatherCode": "113"})");
} // namespace

// Lets the optional reading be used as a column type in the data tables.
Q_DECLARE_METATYPE(std::optional<Reading>)

class TestWeather : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void code_data();
    void code();
    void symbols_data();
    void symbols();
    void document_data();
    void document();

    void initialValues();
    void fetchesAndPublishes();
    void unusableAnswersChangeNothing_data();
    void unusableAnswersChangeNothing();
    void failedFirstFetchSaysUnavailable_data();
    void failedFirstFetchSaysUnavailable();
    void timeOut();
    void newerFetchWins();
    void refreshTimer();
    void destroyedWithFetchInFlight();

private:
    // Shared by all tests and handed to each service by pointer. As a member it outlives the
    // services, which are local to their tests. The helper's path comes from the build.
    ProcessFetcher m_fetcher{QStringLiteral(BRIMLET_FETCH_HELPER)};
};

// Text that is not a plain whole number gives 113, the code shown as a full sun. One leading sign
// and leading zeros are allowed.
void TestWeather::code_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("code");
    QTest::newRow("296") << QStringLiteral("296") << qint64(296);
    QTest::newRow("+200") << QStringLiteral("+200") << qint64(200);
    QTest::newRow("-5") << QStringLiteral("-5") << qint64(-5);
    QTest::newRow("007") << QStringLiteral("007") << qint64(7);
    QTest::newRow("empty") << QString() << qint64(113);
    QTest::newRow("abc") << QStringLiteral("abc") << qint64(113);
    QTest::newRow("sign only") << QStringLiteral("+") << qint64(113);
    QTest::newRow("two signs") << QStringLiteral("+-1") << qint64(113);
    // Spaces are not trimmed, on either side. Qt's own number conversions are more lenient here,
    // so using one directly would change the result.
    QTest::newRow("leading space") << QStringLiteral(" 296") << qint64(113);
    QTest::newRow("trailing space") << QStringLiteral("296 ") << qint64(113);
    QTest::newRow("decimal") << QStringLiteral("29.6") << qint64(113);
    // These are digits to Unicode, but only 0 to 9 count.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0662\u0669\u0666") << qint64(113);
    QTest::newRow("int64 max") << QStringLiteral("9223372036854775807") << std::numeric_limits<qint64>::max();
    QTest::newRow("int64 min") << QStringLiteral("-9223372036854775808") << std::numeric_limits<qint64>::min();
    // One above the largest 64-bit value. It must give the fallback, neither wrap to a negative
    // number nor stop at the maximum.
    QTest::newRow("overflow") << QStringLiteral("9223372036854775808") << qint64(113);
    QTest::newRow("way over") << QStringLiteral("99999999999999999999999") << qint64(113);
}

void TestWeather::code()
{
    QFETCH(QString, text);
    QFETCH(qint64, code);
    QCOMPARE(WeatherReading::parseCode(text), code);
}

void TestWeather::symbols_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("symbol");
    // The rows sit mostly at the edges of the ranges, where an off-by-one would show: 232 is still
    // a thunderstorm and 233 plain cloud, 321 is rain, 322 cloud and 323 snow. Codes outside the
    // known ones, negative ones included, fall back to the plain cloud, not to the sun that
    // unreadable text gets.
    const QList<std::pair<qint64, const char *>> rows = {{113, "sun.max.fill"},
                                                         {116, "cloud.sun.fill"},
                                                         {119, "cloud.fill"},
                                                         {122, "cloud.fill"},
                                                         {143, "cloud.fog.fill"},
                                                         {248, "cloud.fog.fill"},
                                                         {260, "cloud.fog.fill"},
                                                         {200, "cloud.bolt.rain.fill"},
                                                         {232, "cloud.bolt.rain.fill"},
                                                         {233, "cloud.fill"},
                                                         {263, "cloud.drizzle.fill"},
                                                         {281, "cloud.drizzle.fill"},
                                                         {293, "cloud.rain.fill"},
                                                         {296, "cloud.rain.fill"},
                                                         {321, "cloud.rain.fill"},
                                                         {322, "cloud.fill"},
                                                         {323, "cloud.snow.fill"},
                                                         {377, "cloud.snow.fill"},
                                                         {386, "cloud.bolt.rain.fill"},
                                                         {395, "cloud.bolt.rain.fill"},
                                                         {396, "cloud.fill"},
                                                         {-1, "cloud.fill"},
                                                         {0, "cloud.fill"}};
    for (const auto &[code, symbol] : rows)
        QTest::addRow("%lld", code) << code << QString::fromLatin1(symbol);
}

void TestWeather::symbols()
{
    QFETCH(qint64, code);
    QFETCH(QString, symbol);
    QCOMPARE(WeatherService::symbol(code), symbol);
}

// There are two kinds of outcome. A missing or mistyped field gets its own default ("?°",
// "Unknown", code 113) and the rest of the reading is kept. If the list of conditions itself is
// unusable, there is no reading at all.
void TestWeather::document_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<Reading>>("reading");
    const auto r = [](const char *t, const char *c, const char *s) {
        return std::optional<Reading>(Reading{QString::fromUtf8(t), QString::fromUtf8(c), QString::fromUtf8(s)});
    };
    QTest::newRow("good") << kGood << r("7°", "Light rain", "cloud.rain.fill");
    QTest::newRow("no temp_C") << doc(R"({"weatherDesc": [{"value": "Fog"}], "weatherCode": "248"})")
                               << r("?°", "Fog", "cloud.fog.fill");
    QTest::newRow("temp_C a number") << doc(R"({"temp_C": 7, "weatherCode": "113"})")
                                     << r("?°", "Unknown", "sun.max.fill");
    // A number where a string belongs counts as missing. So 296 is not read as rain here, and the
    // symbol is the default sun.
    QTest::newRow("code a number") << doc(R"({"temp_C": "3", "weatherCode": 296})")
                                   << r("3°", "Unknown", "sun.max.fill");
    QTest::newRow("code abc") << doc(R"({"temp_C": "3", "weatherCode": "abc"})") << r("3°", "Unknown", "sun.max.fill");
    QTest::newRow("code +200") << doc(R"({"weatherCode": "+200"})") << r("?°", "Unknown", "cloud.bolt.rain.fill");
    QTest::newRow("weatherDesc empty") << doc(R"({"weatherDesc": []})") << r("?°", "Unknown", "sun.max.fill");
    QTest::newRow("weatherDesc value a number")
        << doc(R"({"weatherDesc": [{"value": 5}]})") << r("?°", "Unknown", "sun.max.fill");
    // One element that is not an object spoils the whole list, even though the first one is good.
    QTest::newRow("weatherDesc not objects")
        << doc(R"({"weatherDesc": [{"value": "Rain"}, "x"]})") << r("?°", "Unknown", "sun.max.fill");
    QTest::newRow("weatherDesc an object")
        << doc(R"({"weatherDesc": {"value": "Rain"}})") << r("?°", "Unknown", "sun.max.fill");
    // An empty object still is a reading, made of defaults only. An empty list, further down, is
    // none.
    QTest::newRow("empty first element") << doc("{}") << r("?°", "Unknown", "sun.max.fill");
    QTest::newRow("negative temperature") << doc(R"({"temp_C": "-12"})") << r("-12°", "Unknown", "sun.max.fill");
    QTest::newRow("empty current_condition") << doc("") << std::optional<Reading>();
    QTest::newRow("current_condition with a non-object") << doc(R"({"temp_C": "7"}, 3)") << std::optional<Reading>();
    QTest::newRow("current_condition an object")
        << QByteArray(R"({"current_condition": {"temp_C": "7"}})") << std::optional<Reading>();
    QTest::newRow("no current_condition") << QByteArray(R"({"weather": []})") << std::optional<Reading>();
    QTest::newRow("top-level array") << QByteArray(R"([{"current_condition": [{}]}])") << std::optional<Reading>();
    QTest::newRow("html") << QByteArray("<html><body>Unknown location</body></html>") << std::optional<Reading>();
    QTest::newRow("empty body") << QByteArray() << std::optional<Reading>();
    // Cutting three characters takes off the last "[]}", so the text breaks off although the
    // weather part is complete. Nothing may be published from it.
    QTest::newRow("truncated json") << kGood.left(kGood.size() - 3) << std::optional<Reading>();
}

void TestWeather::document()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<Reading>, reading);
    QCOMPARE(WeatherReading::parse(body), reading);
}

void TestWeather::initialValues()
{
    // A port nobody listens on: the first fetch fails.
    WeatherService service(&m_fetcher, QUrl(QStringLiteral("http://127.0.0.1:1")), 60000);
    // The fetch has been started, but the event loop has not run since, so the starting values can
    // be compared without a race.
    QCOMPARE(service.temperature(), QStringLiteral("—"));
    QCOMPARE(service.condition(), QStringLiteral("Loading"));
    QCOMPARE(service.symbolName(), QStringLiteral("cloud"));
    // Refused: no longer "Loading", and nothing made up.
    QTRY_COMPARE_WITH_TIMEOUT(service.condition(), QStringLiteral("Unavailable"), 5000);
    QCOMPARE(service.temperature(), QStringLiteral("—"));
    QCOMPARE(service.symbolName(), QStringLiteral("cloud"));
    QCOMPARE(WeatherService::defaultBaseUrl().scheme(), QStringLiteral("https"));
}

void TestWeather::fetchesAndPublishes()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/"), kGood);
    // The last argument is the refresh interval in milliseconds. A minute is longer than the test
    // runs, so no timer fetch can disturb the count of requests.
    WeatherService service(&m_fetcher, server.baseUrl(), 60000);
    // The spy can be attached after the fetch was started, because the answer is delivered only
    // once the event loop runs inside wait().
    QSignalSpy symbolSpy(&service, &WeatherService::symbolNameChanged);
    QVERIFY(symbolSpy.wait(5000));
    QCOMPARE(service.temperature(), QStringLiteral("7°"));
    QCOMPARE(service.condition(), QStringLiteral("Light rain"));
    QCOMPARE(service.symbolName(), QStringLiteral("cloud.rain.fill"));
    QCOMPARE(server.requestTargets(), QList<QByteArray>{"/?format=j1"});

    // The same answer again is still announced.
    service.fetch();
    QVERIFY(symbolSpy.wait(5000));
    // Two signals for two equal answers: symbolNameChanged marks each successful fetch, so other
    // tests use it to wait for one.
    QCOMPARE(symbolSpy.size(), 2);
}

void TestWeather::unusableAnswersChangeNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("html error page") << 500 << QByteArray("text/html")
                                     << QByteArray("<html><h1>500 Internal Server Error</h1></html>");
    QTest::newRow("html with 200") << 200 << QByteArray("text/html") << QByteArray("<html>Sorry, we are down</html>");
    QTest::newRow("empty current_condition") << 200 << QByteArray("application/json") << doc("");
    QTest::newRow("wrong shape") << 200 << QByteArray("application/json")
                                 << QByteArray(R"({"current_condition": "sunny"})");
    // The body is a good document, so only the status can be the reason to reject it. If it were
    // used, "Sunny" would show.
    QTest::newRow("not found") << 404 << QByteArray("application/json") << kSunny;
    // A well-formed document, but over the 4 KiB cap of this test.
    QTest::newRow("over the cap") << 200 << QByteArray("application/json")
                                  << doc(R"({"temp_C": "21", "pad": ")" + QByteArray(8192, 'x') + "\"}");
}

void TestWeather::unusableAnswersChangeNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/"), kGood);
    // The last two arguments are the timeout in milliseconds and the largest accepted body in
    // bytes. The long row carries 8192 bytes of padding, twice that cap.
    WeatherService service(&m_fetcher, server.baseUrl(), 60000, 5000, 4096);
    QSignalSpy spy(&service, &WeatherService::symbolNameChanged);
    // A good reading must be in place first, so that there is something a bad answer could
    // overwrite.
    QVERIFY(spy.wait(5000));

    LoopbackHttpServer::Response bad;
    bad.status = status;
    bad.contentType = contentType;
    bad.body = body;
    server.setResponse(QStringLiteral("/"), bad);
    service.fetch();
    // The count says only that the second request has reached the server. The short wait after it
    // gives the answer time to come back and be handled, or the checks would pass too early.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 2, 5000);
    QTest::qWait(200);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(service.temperature(), QStringLiteral("7°"));
    QCOMPARE(service.condition(), QStringLiteral("Light rain"));
    QCOMPARE(service.symbolName(), QStringLiteral("cloud.rain.fill"));
}

void TestWeather::failedFirstFetchSaysUnavailable_data()
{
    // The same bad answers, now met before any good one. There is no older reading to keep, so the
    // service has to say that it has none.
    unusableAnswersChangeNothing_data();
}

void TestWeather::failedFirstFetchSaysUnavailable()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    LoopbackHttpServer::Response bad;
    bad.status = status;
    bad.contentType = contentType;
    bad.body = body;
    server.setResponse(QStringLiteral("/"), bad);
    WeatherService service(&m_fetcher, server.baseUrl(), 60000, 5000, 4096);
    QSignalSpy conditionSpy(&service, &WeatherService::conditionChanged);
    QSignalSpy symbolSpy(&service, &WeatherService::symbolNameChanged);
    QVERIFY(conditionSpy.wait(5000));
    QCOMPARE(service.condition(), QStringLiteral("Unavailable"));
    QCOMPARE(service.temperature(), QStringLiteral("—"));
    // A failure changes only the condition text. Temperature and symbol keep their starting
    // values.
    QCOMPARE(service.symbolName(), QStringLiteral("cloud"));

    // Failing again says nothing new; a good answer replaces it.
    service.fetch();
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 2, 5000);
    QTest::qWait(200);
    // The condition already reads "Unavailable", so a second failure sends no further signal. This
    // differs from successful fetches, which are announced even when nothing changed.
    QCOMPARE(conditionSpy.size(), 1);
    server.setResponse(QStringLiteral("/"), kGood);
    service.fetch();
    QVERIFY(symbolSpy.wait(5000));
    QCOMPARE(service.condition(), QStringLiteral("Light rain"));
    QCOMPARE(service.temperature(), QStringLiteral("7°"));
}

void TestWeather::timeOut()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    LoopbackHttpServer::Response slow;
    slow.body = kGood;
    slow.delayMs = 1500;
    server.setResponse(QStringLiteral("/"), slow);
    // The timeout of 200 ms runs out long before the answer, which the server holds back for 1500
    // ms.
    WeatherService service(&m_fetcher, server.baseUrl(), 60000, 200);
    QSignalSpy spy(&service, &WeatherService::symbolNameChanged);
    // The wait goes beyond the server's delay, not just the timeout, so an answer that comes too
    // late would be noticed if it were still published.
    QTest::qWait(1800);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(service.condition(), QStringLiteral("Unavailable"));
    // The next fetch goes out as usual.
    server.setResponse(QStringLiteral("/"), kSunny);
    service.fetch();
    QVERIFY(spy.wait(5000));
    QCOMPARE(service.condition(), QStringLiteral("Sunny"));
}

void TestWeather::newerFetchWins()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    LoopbackHttpServer::Response slow;
    slow.body = kGood;
    slow.delayMs = 600;
    server.setResponse(QStringLiteral("/"), slow);
    WeatherService service(&m_fetcher, server.baseUrl(), 60000);
    // The slow answer must belong to the first request. Changing the server's answer before that
    // request has arrived would give both fetches the sunny one.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 5000);
    server.setResponse(QStringLiteral("/"), kSunny);
    service.fetch();
    QSignalSpy spy(&service, &WeatherService::conditionChanged);
    QVERIFY(spy.wait(5000));
    QCOMPARE(service.condition(), QStringLiteral("Sunny"));
    // The older answer would have come by now; it does not land.
    QTest::qWait(900);
    // One change only: the slow answer, due after 600 ms, was neither shown before the newer one
    // nor put in its place.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(service.condition(), QStringLiteral("Sunny"));
    QCOMPARE(service.temperature(), QStringLiteral("21°"));
}

void TestWeather::refreshTimer()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/"), kGood);
    WeatherService service(&m_fetcher, server.baseUrl(), 100);
    // Three requests are the first fetch and at least two from the 100 ms timer, so the timer
    // repeats and does not fire just once.
    QTRY_VERIFY_WITH_TIMEOUT(server.requestCount() >= 3, 5000);
}

void TestWeather::destroyedWithFetchInFlight()
{
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    LoopbackHttpServer::Response slow;
    slow.body = kGood;
    slow.delayMs = 300;
    server.setResponse(QStringLiteral("/"), slow);
    {
        // The inner block ends the service's life while the server is still holding back its
        // answer. Waiting for the request first makes sure that a fetch is really under way.
        WeatherService service(&m_fetcher, server.baseUrl(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, 5000);
    }
    // The answer is due after 300 ms, so it falls into this wait, with the service gone but
    // fetcher and server still there. Nothing is compared: the test passes if the late answer does
    // no harm.
    QTest::qWait(400);
}

QTEST_GUILESS_MAIN(TestWeather)
#include "tst_weather.moc"
