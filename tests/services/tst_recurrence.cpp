// The recurrence expansion: its rule checks and limits as plain
// functions, then hostile rules through the vdir store that uses it.
// Runs under TZ=Europe/Berlin.
#include "IcsFixtures.h"
#include "RecurrenceExpansion.h"
#include "StoreFixtures.h"
#include "VdirEventStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace IcsFixtures;
using namespace StoreFixtures;

namespace {

// The text is the value of an RRULE without the property name, such as "FREQ=DAILY;COUNT=3".
icalrecurrencetype rule(const QByteArray &text)
{
    return icalrecurrencetype_from_string(text.constData());
}

icaltimetype at(const QByteArray &text)
{
    return icaltime_from_string(text.constData());
}

// A null time becomes an empty string, which the tables below use for a rule without an end.
QString textOf(const icaltimetype &t)
{
    return icaltime_is_null_time(t) ? QString() : QString::fromLatin1(icaltime_as_ical_string(t));
}

} // namespace

class TestRecurrence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the other tests and skips them all if it fails, so a wrong zone is
    // reported once and not as many odd time differences.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    // Rules no date satisfies are refused before any walk; near misses are not.
    void rulesNoDateSatisfiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("dtstart");
        QTest::addColumn<bool>("recurs");
        QTest::newRow("30 February") << QByteArray("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30")
                                     << QByteArray("20260101T000000Z") << false;
        // The near miss to the row above: 2028 has a 29 February, so the rule must be kept
        // although the first two years have none.
        QTest::newRow("29 February") << QByteArray("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29")
                                     << QByteArray("20260101T000000Z") << true;
        // Counting from the end, -31 is the first day of a month with 31 days. April has 30, so
        // neither form matches.
        QTest::newRow("31 April, either end")
            << QByteArray("FREQ=MINUTELY;BYMONTH=4;BYMONTHDAY=31,-31") << QByteArray("20260101T000000Z") << false;
        // One possible day is enough: -1 is 30 April, even though 31 cannot occur.
        QTest::newRow("31 April or 30 April")
            << QByteArray("FREQ=MINUTELY;BYMONTH=4;BYMONTHDAY=31,-1") << QByteArray("20260101T000000Z") << true;
        // Steps of 120 seconds from a start at second 0 stay on second 0, so second 30 is out of
        // reach.
        QTest::newRow("seconds off the grid")
            << QByteArray("FREQ=SECONDLY;INTERVAL=120;BYSECOND=30") << QByteArray("20260101T000000Z") << false;
        QTest::newRow("seconds on the grid")
            << QByteArray("FREQ=SECONDLY;INTERVAL=120;BYSECOND=0") << QByteArray("20260101T000000Z") << true;
        // 23 March 2026 is a Monday, and steps of seven days keep the weekday. The next row starts
        // a day later and so meets every Tuesday.
        QTest::newRow("weekly steps from a Monday, Tuesdays")
            << QByteArray("FREQ=DAILY;INTERVAL=7;BYDAY=TU") << QByteArray("20260323T100000Z") << false;
        QTest::newRow("weekly steps from a Tuesday, Tuesdays")
            << QByteArray("FREQ=DAILY;INTERVAL=7;BYDAY=TU") << QByteArray("20260324T100000Z") << true;
        // 168 hours are exactly seven days, so the weekday is as fixed as in the daily rule.
        QTest::newRow("daily hours in whole days, Tuesdays")
            << QByteArray("FREQ=HOURLY;INTERVAL=168;BYDAY=TU") << QByteArray("20260323T100000Z") << false;
        // Starting at 9 in steps of 2 gives odd hours, and as 24 is even this carries over
        // midnight, so 8 and 10 are not reached.
        QTest::newRow("even hours from an odd one")
            << QByteArray("FREQ=HOURLY;INTERVAL=2;BYHOUR=8,10") << QByteArray("20260323T090000Z") << false;
        QTest::newRow("no parts") << QByteArray("FREQ=YEARLY") << QByteArray("20260323T090000Z") << true;
    }
    void rulesNoDateSatisfiesAreRefused()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, dtstart);
        QFETCH(bool, recurs);
        // The leading colons are needed because QFETCH has declared a local variable named rule,
        // which hides the helper function.
        QCOMPARE(RecurrenceExpansion::canRecur(::rule(rule), at(dtstart)), recurs);
    }

    // Evenly stepping COUNT rules end on a known last occurrence; the
    // others stay COUNT rules. An empty UNTIL means the rule never ends.
    void evenCountRulesBecomeUntilRules_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QByteArray>("dtstart");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<QString>("until");
        const QByteArray start = "20260131T100000Z";
        // The start counts as the first occurrence: 31 January, 1 February, 2 February. The end is
        // thus two steps on, not three.
        QTest::newRow("days") << QByteArray("FREQ=DAILY;COUNT=3") << start << true
                              << QStringLiteral("20260202T100000Z");
        // Two steps of 14 days are 28 days, from 31 January to 28 February.
        QTest::newRow("fortnights") << QByteArray("FREQ=WEEKLY;INTERVAL=2;COUNT=3") << start << true
                                    << QStringLiteral("20260228T100000Z");
        QTest::newRow("six hours") << QByteArray("FREQ=HOURLY;INTERVAL=6;COUNT=3") << start << true
                                   << QStringLiteral("20260131T220000Z");
        // Every month has a 28th, so the monthly step is even and the end can be computed.
        QTest::newRow("months from the 28th") << QByteArray("FREQ=MONTHLY;COUNT=2") << QByteArray("20260128T100000Z")
                                              << true << QStringLiteral("20260228T100000Z");
        // February has no 31st and is skipped, so the second occurrence falls in March. Simple
        // month arithmetic would give the wrong end, and the rule is left to be walked.
        QTest::newRow("months from the 31st") << QByteArray("FREQ=MONTHLY;COUNT=2") << start << false << QString();
        // The same problem by years: the next 29 February after 2028 is in 2032.
        QTest::newRow("years from 29 February")
            << QByteArray("FREQ=YEARLY;COUNT=2") << QByteArray("20280229T100000Z") << false << QString();
        // A BY part picks some of the steps, so the last occurrence no longer follows from the
        // count and the interval alone.
        QTest::newRow("BY parts") << QByteArray("FREQ=DAILY;BYDAY=MO;COUNT=3") << start << false << QString();
        QTest::newRow("no count") << QByteArray("FREQ=DAILY") << start << false << QString();
        // Two billion days are over five million years, so the end is out of range. The rule
        // counts as converted but gets a null UNTIL.
        QTest::newRow("beyond any window")
            << QByteArray("FREQ=DAILY;COUNT=2000000000") << QByteArray("19000101T100000Z") << true << QString();
    }
    void evenCountRulesBecomeUntilRules()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, dtstart);
        QFETCH(bool, converted);
        QFETCH(QString, until);
        const auto result = RecurrenceExpansion::asUntilRule(::rule(rule), at(dtstart));
        QCOMPARE(result.has_value(), converted);
        if (result) {
            // COUNT and UNTIL exclude each other in one rule, so the count has to be cleared when
            // the end is set.
            QCOMPARE(result->count, 0);
            QCOMPARE(textOf(result->until), until);
        }
    }

    // The occurrences one rule adds stop at the cap, at the step limit and
    // once the time for the walk is up.
    void walksStopAtTheirLimits_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<int>("maxInWindow");
        QTest::addColumn<int>("maxSteps");
        QTest::addColumn<bool>("spent");
        QTest::addColumn<int>("found");
        // Every second since 2000, walked day by day from the window.
        QTest::newRow("seconds, capped in the window") << QByteArray("FREQ=SECONDLY") << 5 << 100000 << false << 5;
        // The time check already answers true before anything is collected, so not even the first
        // occurrence is added.
        QTest::newRow("seconds, time up") << QByteArray("FREQ=SECONDLY") << 5 << 100000 << true << 0;
        // A counted rule with parts is walked from 2000: its steps run out first.
        QTest::newRow("counted days, steps run out")
            << QByteArray("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR,SA,SU;COUNT=100000") << 1000 << 100 << false << 0;
        // From 1 January 2000 to 28 March 2026 there are 9583 days, so 100000 steps reach the
        // window, while the 100 of the row above end in April 2000.
        QTest::newRow("counted days, enough steps")
            << QByteArray("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR,SA,SU;COUNT=100000") << 1000 << 100000 << false << 1;
        // Three steps suffice only because an uncounted rule can begin its walk near the window
        // and not at DTSTART.
        QTest::newRow("days, skipped to the window") << QByteArray("FREQ=DAILY") << 1000 << 3 << false << 1;
    }
    void walksStopAtTheirLimits()
    {
        QFETCH(QByteArray, rule);
        QFETCH(int, maxInWindow);
        QFETCH(int, maxSteps);
        QFETCH(bool, spent);
        QFETCH(int, found);
        const qint64 from = utc("2026-03-28T00:00:00Z").toSecsSinceEpoch();
        std::set<qint64> starts;
        // The window is one day of 86400 seconds from the given start. The callback stands in for
        // a clock, so running out of time can be tested without waiting.
        RecurrenceExpansion::addOccurrences(
            ::rule(rule), at("20000101T000000Z"), 1, from, from + 86400, {maxInWindow, maxSteps},
            [spent] { return spent; }, starts);
        QCOMPARE(int(starts.size()), found);
        for (const qint64 s : starts) {
            // The lower bound allows one second before the window, matching the 1 passed to the
            // call; the end of the window is exclusive.
            QVERIFY(s >= from - 1);
            QVERIFY(s < from + 86400);
        }
    }

    // Two events that start every second from 2000 on, so the uncounted one has 86400 starts in
    // the queried day alone. Both the number of instances and the time taken must stay bounded.
    void runawayRecurrenceIsCapped()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/flood.ics")),
                          calendar("BEGIN:VEVENT\nUID:flood\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20000101T000000Z\nDTEND:20000101T000001Z\n"
                                   "RRULE:FREQ=SECONDLY\nEND:VEVENT\n")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/counted.ics")),
                          calendar("BEGIN:VEVENT\nUID:counted\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20000101T000000Z\nDTEND:20000101T000001Z\n"
                                   "RRULE:FREQ=SECONDLY;COUNT=100000000\nEND:VEVENT\n")));
        VdirEventStore store(dir.path());
        QElapsedTimer timer;
        timer.start();
        const auto events = await(store.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z")));
        QVERIFY(events);
        QVERIFY(withId(*events, QStringLiteral("flood")).size() <= VdirEventStore::kMaxInstancesPerEvent);
        QVERIFY(!withId(*events, QStringLiteral("flood")).isEmpty());
        // Its hundred million seconds are used up in March 2003, long before the window, so unlike
        // for the other event no instance is demanded.
        QVERIFY(withId(*events, QStringLiteral("counted")).size() <= VdirEventStore::kMaxInstancesPerEvent);
        QVERIFY2(timer.elapsed() < 10000, "expansion must stay bounded");
    }

    // Rules libical would walk for minutes, or through every step since
    // DTSTART: each finishes at once with the occurrences it has.
    void hostileRecurrencesFinishInTime_data()
    {
        QTest::addColumn<QByteArray>("rule");
        // The text includes the separator after the property name, so a row can pass either
        // ":20260101T000000Z" or a form with a TZID parameter.
        QTest::addColumn<QByteArray>("dtstart");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QStringList>("starts");
        const QDateTime day = utc("2026-03-28T00:00:00Z");
        const QDateTime leapDay = utc("2028-02-29T00:00:00Z");
        QTest::newRow("seconds on 30 February") << QByteArray("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30")
                                                << QByteArray(":20260101T000000Z") << day << QStringList();
        QTest::newRow("minutes on 31 April") << QByteArray("FREQ=MINUTELY;BYMONTH=4;BYMONTHDAY=31,-31")
                                             << QByteArray(":20260101T000000Z") << day << QStringList();
        // The rules refused in the tests above come back here through the whole store, where they
        // must give an empty list and not an error.
        QTest::newRow("seconds never on the grid") << QByteArray("FREQ=SECONDLY;INTERVAL=120;BYSECOND=30")
                                                   << QByteArray(":20260101T000000Z") << day << QStringList();
        QTest::newRow("weekly steps never on Tuesday")
            << QByteArray("FREQ=DAILY;INTERVAL=7;BYDAY=TU") << QByteArray(":20260323T100000Z") << day << QStringList();
        // The BY parts leave two minutes in a leap year, so a walk through every minute since 2026
        // would waste nearly all its steps.
        QTest::newRow("minutes on leap days")
            << QByteArray("FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=9;BYMINUTE=0,30")
            << QByteArray(":20260101T000000Z") << leapDay
            << QStringList{QStringLiteral("2028-02-29T09:00:00Z"), QStringLiteral("2028-02-29T09:30:00Z")};
        // The three occurrences are noon on 29 February of 2020, 2024 and 2028, so the window
        // holds the last. Starting the walk at the window would lose the count.
        QTest::newRow("counted seconds on leap days")
            << QByteArray("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=12;BYMINUTE=0;BYSECOND=0;COUNT=3")
            << QByteArray(":20200101T000000Z") << leapDay << QStringList{QStringLiteral("2028-02-29T12:00:00Z")};
        // One less in the count ends the rule in 2024, so an occurrence in 2028 would mean that
        // the earlier ones were not counted.
        QTest::newRow("count spent before the window")
            << QByteArray("FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;BYHOUR=12;BYMINUTE=0;BYSECOND=0;COUNT=2")
            << QByteArray(":20200101T000000Z") << leapDay << QStringList();
        QTest::newRow("counted days since 1900")
            << QByteArray("FREQ=DAILY;COUNT=2000000000") << QByteArray(":19000101T100000Z") << day
            << QStringList{QStringLiteral("2026-03-28T10:00:00Z")};
        // The occurrences are 12:00 and 18:00 on 27 March and 00:00 on the 28th. The last falls
        // exactly on the window's start, which is inclusive.
        QTest::newRow("count ending inside the window")
            << QByteArray("FREQ=HOURLY;INTERVAL=6;COUNT=3") << QByteArray(":20260327T120000Z") << day
            << QStringList{QStringLiteral("2026-03-28T00:00:00Z")};
        // Wall-clock hours of a zone, on the day summer time starts.
        QTest::newRow("Sunday hours in Berlin")
            << QByteArray("FREQ=HOURLY;BYDAY=SU;BYHOUR=9,12") << QByteArray(";TZID=Europe/Berlin:20260301T090000")
            << utc("2026-03-29T00:00:00Z")
            << QStringList{QStringLiteral("2026-03-29T07:00:00Z"), QStringLiteral("2026-03-29T10:00:00Z")};
        // DTSTART between the hours: the first hour after it still counts.
        QTest::newRow("hours after the start")
            << QByteArray("FREQ=HOURLY;BYHOUR=9,12") << QByteArray(":20260328T080000Z") << day
            << QStringList{QStringLiteral("2026-03-28T08:00:00Z"), QStringLiteral("2026-03-28T09:00:00Z"),
                           QStringLiteral("2026-03-28T12:00:00Z")};
        // The window's start is not on the rule's grid.
        QTest::newRow("every five hours")
            << QByteArray("FREQ=HOURLY;INTERVAL=5") << QByteArray(":20260301T000000Z") << day
            << QStringList{QStringLiteral("2026-03-28T02:00:00Z"), QStringLiteral("2026-03-28T07:00:00Z"),
                           QStringLiteral("2026-03-28T12:00:00Z"), QStringLiteral("2026-03-28T17:00:00Z"),
                           QStringLiteral("2026-03-28T22:00:00Z")};
    }
    void hostileRecurrencesFinishInTime()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QByteArray, dtstart);
        QFETCH(QDateTime, from);
        QFETCH(QStringList, starts);
        QTemporaryDir dir;
        // A duration of one second keeps an earlier instance from reaching into the window and
        // adding a start that the table does not list.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/r.ics")),
                          calendar("BEGIN:VEVENT\nUID:r\nDTSTAMP:20260101T000000Z\nDTSTART" + dtstart
                                   + "\nDURATION:PT1S\nRRULE:" + rule + "\nEND:VEVENT\n")));
        VdirEventStore store(dir.path());
        QElapsedTimer timer;
        timer.start();
        const auto events = await(store.events(from, from.addDays(1)));
        // Checked before the results, so that a slow expansion is reported as such, with its
        // milliseconds in the message.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(events);
        // The texts are in UTC. In the Berlin row the hours 9 and 12 become 07:00Z and 10:00Z,
        // because summer time has begun that morning and the offset is two hours.
        QStringList found;
        for (const StoreEvent &e : *events)
            found << e.start.toString(Qt::ISODate);
        // Compares number, order and times together. In the five-hour row, 130 steps from 1 March
        // are 650 hours, or 27 days and 2 hours, which gives the first start at 02:00 on the 28th.
        QCOMPARE(found, starts);
    }
};

QTEST_GUILESS_MAIN(TestRecurrence)
#include "tst_recurrence.moc"
