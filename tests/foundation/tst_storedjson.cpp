/*
 * Pins down how StoredJson turns dates, UUIDs and plain members into JSON and back. Dates are
 * stored as seconds from the start of 2001 in UTC, with fractions for milliseconds. Reads are
 * strict: a member of the wrong type or a date out of range comes back as an empty optional, never
 * as a converted or default value. The tests with a _data partner run once for each row of that
 * table, and the rows reach them through QFETCH.
 */
#include "StoredJson.h"

#include <QTest>

class TestStoredJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void referenceDateRoundTrips_data();
    void referenceDateRoundTrips();
    void uuidIsWrittenUpperCase();
    void uuidReadsStrictly_data();
    void uuidReadsStrictly();
    void strictMemberReads();
    void absentMembersAreLeftOut();
    void datesOutOfRangeReadAsAbsent_data();
    void datesOutOfRangeReadAsAbsent();
};

void TestStoredJson::referenceDateRoundTrips_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<double>("seconds");
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("reference") << utc(2001, 1, 1, 0, 0, 0) << 0.0;
    // Times before the reference are negative, so one second earlier is -1.0.
    QTest::newRow("before") << utc(2000, 12, 31, 23, 59, 59) << -1.0;
    QTest::newRow("fraction") << utc(2001, 1, 1, 0, 0, 1, 500) << 1.5;
    // 8460 days lie between 2001-01-01 and 2024-03-01, leap days included: 8460 * 86400 + 43200
    // for noon = 730987200.
    QTest::newRow("2024") << utc(2024, 3, 1, 12, 0, 0) << 730987200.0;
}

void TestStoredJson::referenceDateRoundTrips()
{
    QFETCH(QDateTime, time);
    QFETCH(double, seconds);
    QCOMPARE(StoredJson::toReferenceSeconds(time), seconds);
    QCOMPARE(StoredJson::fromReferenceSeconds(seconds), time);
}

void TestStoredJson::uuidIsWrittenUpperCase()
{
    // Built from lower case with braces, so the expected text shows that writing raises the case
    // and drops the braces.
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    QCOMPARE(StoredJson::uuidText(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

void TestStoredJson::uuidReadsStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Either case is accepted on reading, although only upper case is written. Otherwise the text
    // must be exactly the hyphenated form: braces, missing hyphens, a trailing space or a lost
    // digit each make it invalid.
    QTest::newRow("upper") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E") << true;
    QTest::newRow("lower") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << true;
    QTest::newRow("braces") << QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}") << false;
    QTest::newRow("no hyphens") << QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") << false;
    QTest::newRow("trailing") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E ") << false;
    QTest::newRow("short") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950") << false;
    QTest::newRow("non hex") << QStringLiteral("0G8FAD5B-D9CB-469F-A165-70867728950E") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestStoredJson::uuidReadsStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(StoredJson::parseUuid(text).has_value(), valid);
}

void TestStoredJson::strictMemberReads()
{
    // One member for each JSON type, plus 2.5 and 3.5 as numbers with a fraction, so that each
    // reader can be tried on a type it must refuse.
    const auto o = StoredJson::parseObject(R"({"s":"x","n":2.5,"i":3,"f":3.5,"b":true,"nul":null,"d":1.0})");
    QVERIFY(o);
    QCOMPARE(StoredJson::string(*o, QStringLiteral("s")), QStringLiteral("x"));
    QVERIFY(!StoredJson::string(*o, QStringLiteral("n")));
    QVERIFY(!StoredJson::string(*o, QStringLiteral("nul")));
    QCOMPARE(StoredJson::integer(*o, QStringLiteral("i")), 3);
    // 3.5 is refused, not rounded to 3 or 4.
    QVERIFY(!StoredJson::integer(*o, QStringLiteral("f")));
    QVERIFY(!StoredJson::integer(*o, QStringLiteral("b")));
    QCOMPARE(StoredJson::boolean(*o, QStringLiteral("b")), true);
    // A number does not pass for a boolean, just as true does not pass for an integer above.
    QVERIFY(!StoredJson::boolean(*o, QStringLiteral("i")));
    QCOMPARE(StoredJson::date(*o, QStringLiteral("d")), StoredJson::fromReferenceSeconds(1.0));
    // Each parser takes only its own kind of top-level value, and text that breaks off gives
    // nothing at all.
    QVERIFY(!StoredJson::parseObject("[1]"));
    QVERIFY(!StoredJson::parseArray("{}"));
    QVERIFY(!StoredJson::parseArray("[1"));
}

void TestStoredJson::absentMembersAreLeftOut()
{
    QJsonObject o;
    // An empty optional adds no member, not even a null, so the result below holds "at" alone.
    StoredJson::putDate(o, QStringLiteral("due"), std::nullopt);
    StoredJson::putString(o, QStringLiteral("note"), std::nullopt);
    StoredJson::putDate(o, QStringLiteral("at"), StoredJson::fromReferenceSeconds(2.25));
    QCOMPARE(StoredJson::compact(o), QByteArray(R"({"at":2.25})"));
}

void TestStoredJson::datesOutOfRangeReadAsAbsent_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("read");
    // Still a finite double, so the JSON itself parses; turned into milliseconds it would overflow
    // to infinity.
    QTest::newRow("1e308") << QByteArray("1e308") << false;
    QTest::newRow("-1e308") << QByteArray("-1e308") << false;
    // 9.3e15 seconds are 9.3e18 milliseconds, just over 2^63 (about 9.22e18). The next two rows
    // fit a 64-bit integer as seconds but not as milliseconds.
    QTest::newRow("milliseconds past 2^63") << QByteArray("9.3e15") << false;
    QTest::newRow("seconds near 2^63") << QByteArray("9.2e18") << false;
    QTest::newRow("seconds near -2^63") << QByteArray("-9.2e18") << false;
    // 8.7e15 milliseconds would fit 64 bits easily, so this row tests the limit on dates and not
    // an overflow.
    QTest::newRow("just past the range") << QByteArray("8.7e12") << false;
    // 8.64e12 seconds are 100,000,000 days of 86400 seconds. The same distance is accepted in the
    // other direction.
    QTest::newRow("edge of the range") << QByteArray("8.64e12") << true;
    QTest::newRow("far past") << QByteArray("-8.64e12") << true;
}

void TestStoredJson::datesOutOfRangeReadAsAbsent()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, read);
    const auto o = StoredJson::parseObject("{\"d\":" + number + "}");
    // The object must parse in every row, so an absent date is the date reader's decision and not
    // a syntax error.
    QVERIFY(o);
    const auto date = StoredJson::date(*o, QStringLiteral("d"));
    QCOMPARE(date.has_value(), read);
    if (date) {
        QVERIFY(date->isValid());
        // A date that is accepted must also give back the stored number, even at the edge of the
        // range.
        QCOMPARE(StoredJson::toReferenceSeconds(*date), o->value(QStringLiteral("d")).toDouble());
    }
}

QTEST_GUILESS_MAIN(TestStoredJson)
#include "tst_storedjson.moc"
