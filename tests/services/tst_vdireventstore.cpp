// The vdir store against real iCalendar files; runs under TZ=Europe/Berlin.
#include "IcsFixtures.h"
#include "StoreFixtures.h"
#include "VdirEventStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace IcsFixtures;
using namespace StoreFixtures;

namespace {

// The zone name is not in the system's zone database, so the times can be resolved only through
// this definition. Its rules are Berlin's own: clocks go forward on the last Sunday of March (29
// March 2026) and back on the last Sunday of October.
const QByteArray kBerlinZone = "BEGIN:VTIMEZONE\n"
                               "TZID:Custom/Berlin\n"
                               "BEGIN:DAYLIGHT\n"
                               "TZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nTZNAME:CEST\n"
                               "DTSTART:19700329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\n"
                               "END:DAYLIGHT\n"
                               "BEGIN:STANDARD\n"
                               "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nTZNAME:CET\n"
                               "DTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
                               "END:STANDARD\n"
                               "END:VTIMEZONE\n";

// Daily at 10:00 Berlin time across the change to summer time (29 March
// 2026), one day excluded, one moved.
QByteArray recurring(const QByteArray &uid, const QByteArray &tzid, const QByteArray &zone)
{
    // COUNT=6 from 26 March gives the days 26 to 31. EXDATE takes out the 27th, and the second
    // VEVENT, tied to the first by its UID and RECURRENCE-ID, replaces the 30th, so five
    // occurrences are left. EXDATE and RECURRENCE-ID must name the original 10:00 start in the
    // same zone, or they match no occurrence. The zone text goes in front of the events and may be
    // empty.
    return calendar(zone + "BEGIN:VEVENT\nUID:" + uid
                    + "\nDTSTAMP:20260101T000000Z\nSUMMARY:Standup\n"
                      "DTSTART;TZID="
                    + tzid + ":20260326T100000\nDTEND;TZID=" + tzid
                    + ":20260326T101500\n"
                      "RRULE:FREQ=DAILY;COUNT=6\nEXDATE;TZID="
                    + tzid
                    + ":20260327T100000\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nUID:"
                    + uid + "\nDTSTAMP:20260101T000000Z\nRECURRENCE-ID;TZID=" + tzid
                    + ":20260330T100000\nSUMMARY:Moved\nDTSTART;TZID=" + tzid + ":20260330T150000\nDTEND;TZID=" + tzid
                    + ":20260330T151500\nEND:VEVENT\n");
}

// Events that recur daily since 1900 by a counted rule with BY parts,
// which must be walked from its start: slow, but every one is valid.
QByteArray slowCalendar(int events)
{
    // Listing all seven weekdays leaves the rule daily, but makes it one with a BY part. From 1900
    // to the tests' day in March 2026 it passes about 46,000 occurrences per event, so 400 events
    // mean some 18 million steps. The count is far too high to end the rule before that day.
    QByteArray body;
    for (int i = 0; i < events; ++i)
        body += "BEGIN:VEVENT\nUID:slow" + QByteArray::number(i)
            + "\nDTSTAMP:20260101T000000Z\nDTSTART:19000101T100000Z\nDURATION:PT1H\n"
              "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR,SA,SU;COUNT=2000000000\nEND:VEVENT\n";
    return calendar(body);
}

} // namespace

// A test builds its own temporary folder tree and points a store at the root. Each subfolder is
// one calendar or task list, and the .ics files in it hold the components. The store answers
// through futures, so await() comes before any look at a result. An empty optional means that the
// store could not answer, which is not the same as an empty list.
class TestVdirEventStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Floating times, and the local midnights expected for all-day events and dated tasks, depend
    // on the process's zone. A failure here makes Qt Test skip the other tests, instead of letting
    // them fail by an hour or more.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    // Both rows describe the same series and must give the same instants. They differ only in
    // where the offsets come from: the file's own VTIMEZONE, or the system's knowledge of the zone
    // name.
    void recurrenceExpandsWithExceptionsAcrossDst_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("VTIMEZONE in the file") << recurring("r1", "Custom/Berlin", kBerlinZone);
        QTest::newRow("built-in zone") << recurring("r1", "Europe/Berlin", {});
    }
    void recurrenceExpandsWithExceptionsAcrossDst()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("work/r1.ics")), file));
        VdirEventStore store(dir.path());
        // The window covers all six days of the rule, so an occurrence missing from the answer was
        // excluded or moved, not cut off.
        const auto events = await(store.events(utc("2026-03-26T00:00:00Z"), utc("2026-04-01T00:00:00Z")));
        QVERIFY(events);
        QList<QDateTime> starts;
        QStringList titles;
        for (const StoreEvent &e : *events) {
            starts.append(e.start);
            titles.append(e.title.value_or(QString()));
            // The rule sets only the starts. Each occurrence has to take over the 15 minutes of
            // the first one, also on the day the clocks change.
            QCOMPARE(e.start.secsTo(e.end), 15 * 60);
            QVERIFY(!e.allDay);
        }
        // Ten o'clock in Berlin is 09:00 UTC up to the 28th and 08:00 UTC from the 29th on, as the
        // rule repeats the wall clock time. Adding 24 hours to the UTC start would keep 09:00 and
        // fail here. The moved one, 15:00 in summer time, is 13:00 UTC.
        const QList<QDateTime> expected{utc("2026-03-26T09:00:00Z"), utc("2026-03-28T09:00:00Z"),
                                        utc("2026-03-29T08:00:00Z"), utc("2026-03-30T13:00:00Z"),
                                        utc("2026-03-31T08:00:00Z")};
        QCOMPARE(starts, expected);
        // The fourth title shows that the override brings its own properties with it, and that the
        // original 10:00 occurrence of that day is not listed beside it.
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("Standup"), QStringLiteral("Standup"), QStringLiteral("Standup"),
                              QStringLiteral("Moved"), QStringLiteral("Standup")}));
    }

    void singleEventsKeepTheirShape()
    {
        QTemporaryDir dir;
        const QString cal = dir.filePath(QStringLiteral("home"));
        // The calendar's color is a plain text file in its folder. The trailing newline is there
        // because it must not spoil the parsing.
        QVERIFY(writeFile(cal + QStringLiteral("/color"), "#ff8800\n"));
        // A date-only DTEND is exclusive, so this trip takes up the 28th and the 29th.
        QVERIFY(writeFile(cal + QStringLiteral("/allday.ics"),
                          calendar("BEGIN:VEVENT\nUID:allday\nDTSTAMP:20260101T000000Z\nSUMMARY:Trip\n"
                                   "DTSTART;VALUE=DATE:20260328\nDTEND;VALUE=DATE:20260330\nEND:VEVENT\n")));
        // Start and end are equal. A plain overlap test with strict comparisons could drop such an
        // event, yet it has to be listed.
        QVERIFY(writeFile(cal + QStringLiteral("/zero.ics"),
                          vevent("zero", "Reminder", utc("2026-03-28T12:00:00Z"), utc("2026-03-28T12:00:00Z"))));
        // With neither DTEND nor DURATION, a timed event is expected to end when it starts. It
        // also lacks a SUMMARY, for the check of the missing title.
        QVERIFY(writeFile(cal + QStringLiteral("/noend.ics"),
                          calendar("BEGIN:VEVENT\nUID:noend\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T130000Z\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/duration.ics"),
                          calendar("BEGIN:VEVENT\nUID:duration\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T140000Z\nDURATION:PT45M\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/floating.ics"),
                          calendar("BEGIN:VEVENT\nUID:floating\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T120000\nDTEND:20260328T130000\nEND:VEVENT\n")));
        // An event without a UID is still shown, under an empty identifier. Tasks are treated
        // differently: one without a UID is left out.
        QVERIFY(writeFile(cal + QStringLiteral("/nouid.ics"),
                          vevent({}, "Anonymous", utc("2026-03-28T15:00:00Z"), utc("2026-03-28T16:00:00Z"))));
        // This one lies inside the window, so only its status can keep it out of the answer.
        QVERIFY(writeFile(cal + QStringLiteral("/cancelled.ics"),
                          calendar("BEGIN:VEVENT\nUID:cancelled\nDTSTAMP:20260101T000000Z\nSTATUS:CANCELLED\n"
                                   "DTSTART:20260328T160000Z\nDTEND:20260328T170000Z\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/outside.ics"),
                          vevent("outside", "Later", utc("2026-04-10T10:00:00Z"), utc("2026-04-10T11:00:00Z"))));
        // One unreadable file must cost only its own events, not the whole answer.
        QVERIFY(writeFile(cal + QStringLiteral("/garbage.ics"), "this is not iCalendar\n"));
        // Extra dates add to DTSTART rather than replace it. The two RDATE lines use different
        // forms: a list in UTC, and a local time whose 23:30 in Berlin is 22:30 UTC, as summer
        // time starts only the next day.
        QVERIFY(writeFile(cal + QStringLiteral("/rdate.ics"),
                          calendar("BEGIN:VEVENT\nUID:rdate\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T180000Z\nDURATION:PT30M\n"
                                   "RDATE:20260328T200000Z,20260328T220000Z\nRDATE;TZID=Europe/Berlin:20260328T233000\n"
                                   "END:VEVENT\n")));
        // The event itself is valid and inside the window. The description alone is as long as the
        // size limit, so with the rest around it the file is over the limit, and only that can
        // explain its absence.
        QByteArray big = vevent("big", "Big", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"));
        big.insert(big.indexOf("END:VEVENT"), "DESCRIPTION:" + QByteArray(VdirEventStore::kMaxFileSize, 'x') + "\n");
        QVERIFY(writeFile(cal + QStringLiteral("/big.ics"), big));

        VdirEventStore store(dir.path());
        // The window is a UTC day, which in Berlin runs from 01:00 to 01:00. The all-day event
        // starts at local midnight, 23:00 UTC on the 27th, and so is found by overlap, not by a
        // start inside the window.
        const auto events = await(store.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z")));
        QVERIFY(events);

        const auto allDay = withId(*events, QStringLiteral("allday"));
        QCOMPARE(allDay.size(), 1);
        QVERIFY(allDay.first().allDay);
        QCOMPARE(allDay.first().start, QDateTime(QDate(2026, 3, 28), QTime(0, 0)));
        // The exclusive end is handed on as it stands, as midnight of the 30th. Start and end are
        // built in local time, so the one-hour change on the 29th does not move them off midnight.
        QCOMPARE(allDay.first().end, QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        QCOMPARE(allDay.first().calendarColor, std::optional<QColor>(QColor(0xff, 0x88, 0x00)));

        const auto zero = withId(*events, QStringLiteral("zero"));
        QCOMPARE(zero.size(), 1);
        QCOMPARE(zero.first().start, zero.first().end);

        const auto noEnd = withId(*events, QStringLiteral("noend"));
        QCOMPARE(noEnd.size(), 1);
        QCOMPARE(noEnd.first().end, utc("2026-03-28T13:00:00Z"));
        // A missing SUMMARY stays an empty optional. It is not turned into an empty string, so a
        // caller can tell the two apart.
        QVERIFY(!noEnd.first().title);

        const auto duration = withId(*events, QStringLiteral("duration"));
        QCOMPARE(duration.size(), 1);
        QCOMPARE(duration.first().end, utc("2026-03-28T14:45:00Z"));

        // Floating times are local (Berlin, UTC+1 in March before the change).
        const auto floating = withId(*events, QStringLiteral("floating"));
        QCOMPARE(floating.size(), 1);
        QCOMPARE(floating.first().start, utc("2026-03-28T11:00:00Z"));

        const auto anonymous = withId(*events, QString());
        QCOMPARE(anonymous.size(), 1);
        QCOMPARE(anonymous.first().title, std::optional<QString>(QStringLiteral("Anonymous")));

        QVERIFY(withId(*events, QStringLiteral("cancelled")).isEmpty());
        QVERIFY(withId(*events, QStringLiteral("outside")).isEmpty());
        QVERIFY(withId(*events, QStringLiteral("big")).isEmpty());
        QList<QDateTime> rdates;
        for (const StoreEvent &e : withId(*events, QStringLiteral("rdate")))
            rdates.append(e.start);
        // The order counts as well: all four starts are expected in time order, with the one given
        // in Berlin time last.
        QCOMPARE(rdates,
                 (QList<QDateTime>{utc("2026-03-28T18:00:00Z"), utc("2026-03-28T20:00:00Z"),
                                   utc("2026-03-28T22:00:00Z"), utc("2026-03-28T22:30:00Z")}));
        // Six single events and the four starts of the RDATE event make ten. The total also
        // catches anything that slips through from the cancelled, outside, oversized or garbage
        // file without being looked up by name.
        QCOMPARE(events->size(), 10);
    }

    // The largest file read, all of it counted rules since 1900: each
    // starts at the window, so the whole file takes a moment.
    void fullFileOfCountedRulesFinishesInTime()
    {
        // Events are added until the next one would take the file over the limit. The size of an
        // empty calendar is counted first, because the wrapper takes up room too. The counter goes
        // up only after an event was appended, so at the break it equals the number in the body.
        QByteArray body;
        int events = 0;
        const qsizetype frame = calendar({}).size();
        for (;; ++events) {
            // Unlike the rule in slowCalendar(), this one has no BY part, so the number of days to
            // the window follows from arithmetic and nothing has to be walked.
            const QByteArray event = "BEGIN:VEVENT\nUID:c" + QByteArray::number(events)
                + "\nDTSTART:19000101T100000Z\nRRULE:FREQ=DAILY;COUNT=2000000000\nEND:VEVENT\n";
            if (frame + body.size() + event.size() > VdirEventStore::kMaxFileSize)
                break;
            body += event;
        }
        // Guards the test itself: with a much smaller size limit the file would hold few events,
        // and the timing below would prove little.
        QVERIFY(events > 9000);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/counted.ics")), calendar(body)));
        // Walked from 1900, this file takes many minutes; the budget is
        // wide here so that the file is read, not skipped.
        VdirEventStore store(dir.path(), nullptr, std::chrono::seconds(30));
        QElapsedTimer timer;
        timer.start();
        const auto found = await(store.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z")));
        // Five seconds is far below the store's budget of thirty, so a pass cannot come from the
        // file being given up.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(found);
        // Each event recurs daily at 10:00 UTC, so it has exactly one occurrence in the one-day
        // window.
        QCOMPARE(found->size(), events);
    }

    // Many events, each walked from 1900: the file gives up within its
    // budget and says so; the other files are still read.
    void slowFileIsSkippedWithinItsBudget()
    {
        QTemporaryDir dir;
        const QString slow = dir.filePath(QStringLiteral("c/slow.ics"));
        QVERIFY(writeFile(slow, slowCalendar(400)));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/plain.ics")),
                          vevent("plain", "Plain", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        // The budget is tiny against the work in the slow file, yet ample for the plain one.
        VdirEventStore store(dir.path(), nullptr, std::chrono::milliseconds(50));
        const QDateTime from = utc("2026-03-28T00:00:00Z");
        // The warning must be announced before the call that causes it. Qt Test then also fails
        // the test if the warning never comes, which is how the "says so" part is checked.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too long.*slow\\.ics")));
        QElapsedTimer timer;
        timer.start();
        auto events = await(store.events(from, from.addDays(1)));
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(events);
        // The call succeeds with what could be read: a skipped file does not turn the answer into
        // an empty optional.
        QCOMPARE(events->size(), 1);
        QCOMPARE(events->first().identifier, QStringLiteral("plain"));

        // Skipped without a second try until the file changes.
        timer.restart();
        QCOMPARE(await(store.events(from, from.addDays(1)))->size(), 1);
        QVERIFY(timer.elapsed() < 200);
        // The rewritten file is small and quick to expand. Two events afterwards show that the
        // skip belonged to the old contents, not to the path.
        QVERIFY(writeFile(slow, vevent("fixed", "Fixed", utc("2026-03-28T12:00:00Z"), utc("2026-03-28T13:00:00Z"))));
        QCOMPARE(await(store.events(from, from.addDays(1)))->size(), 2);
    }

    // Quitting while the worker expands a slow file does not wait for it.
    void destructionDoesNotWaitForTheWorker()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/slow.ics")), slowCalendar(2000)));
        // With ten minutes of budget the worker cannot stop by running out of time during the
        // test, so a quick end has to come from the destruction. The store is on the heap so that
        // it can be destroyed at a chosen moment.
        auto store = std::make_unique<VdirEventStore>(dir.path(), nullptr, std::chrono::minutes(10));
        QFuture<std::optional<QList<StoreEvent>>> busy =
            store->events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z"));
        // Queued behind it, never started.
        QFuture<std::optional<QList<StoreReminder>>> queued = store->incompleteReminders();
        // The store must be destroyed in the middle of the work. Without this wait the job might
        // not have begun, and the test would pass without having tried anything.
        QTRY_VERIFY(busy.isRunning());
        QTest::qWait(100);
        QElapsedTimer timer;
        timer.start();
        store.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        // What was queued answers at once.
        QTRY_VERIFY_WITH_TIMEOUT(queued.isFinished(), 1000);
        // The future outlives the store and still holds a result: an empty optional, not a list.
        // Finishing is checked first because result() would block on an unfinished future.
        QVERIFY(!queued.result());
    }

    // A deleted task's whole component comes back from its removal, and
    // writing it back keeps its UID and properties.
    void removedTaskWritesBackWhole()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("tasks"));
        // Two tasks share one file, so removing one must rewrite the file instead of deleting it.
        // The task to be removed is a completed one and carries properties that the store's
        // reminder calls do not take as arguments.
        QVERIFY(writeFile(list + QStringLiteral("/two.ics"),
                          calendar("BEGIN:VTODO\nUID:keep\nDTSTAMP:20260101T000000Z\nSUMMARY:Stays\nEND:VTODO\n"
                                   "BEGIN:VTODO\nUID:gone\nDTSTAMP:20260101T000000Z\nSUMMARY:Goes\n"
                                   "DESCRIPTION:Details\nPRIORITY:2\nCOMPLETED:20260301T000000Z\n"
                                   "STATUS:COMPLETED\nEND:VTODO\n")));
        VdirEventStore store(dir.path());
        // Only the open task counts here. The completed one can still be removed by its UID below.
        QCOMPARE(await(store.incompleteReminders())->size(), 1);
        const StoreRemoval removal = await(store.removeReminder(QStringLiteral("gone")));
        QCOMPARE(removal.result, StoreWrite::Done);
        QVERIFY(removal.component.contains("DESCRIPTION:Details"));
        QVERIFY(removal.component.contains("PRIORITY:2"));
        // The text handed back must hold the removed task alone, as a restore refuses text with
        // more than one task in it.
        QVERIFY(!removal.component.contains("UID:keep"));
        QVERIFY(readFile(list + QStringLiteral("/two.ics")).contains("UID:keep"));

        // Text that is not that one task alone is not written back.
        const QByteArray other = "BEGIN:VTODO\nUID:other\nSUMMARY:Other\nEND:VTODO\n";
        const QByteArray gone = "BEGIN:VTODO\nUID:gone\nSUMMARY:Goes\nEND:VTODO\n";
        // The four are text that is no calendar, a task with another UID, the right task with a
        // second one beside it, and the right task without its VCALENDAR wrapper. In each case a
        // new task is made from the title, under a new identifier. It is removed at once, so that
        // the counts further down see only the real restore.
        for (const QByteArray &bad : QByteArrayList{"garbage", calendar(other), calendar(gone + other), gone}) {
            const auto made =
                await(store.restoreReminder(QStringLiteral("gone"), QStringLiteral("Goes"), std::nullopt, bad));
            QVERIFY(made && *made != QStringLiteral("gone"));
            QVERIFY(await(store.removeReminder(*made)).result == StoreWrite::Done);
        }

        const auto back = await(
            store.restoreReminder(QStringLiteral("gone"), QStringLiteral("Goes"), std::nullopt, removal.component));
        QCOMPARE(back, std::optional<QString>(QStringLiteral("gone")));
        const auto reminders = await(store.incompleteReminders());
        // The task was completed when it was removed. Counting it among the incomplete ones shows
        // that it came back open.
        QCOMPARE(reminders->size(), 2);
        // Restored tasks go to the "reminders" folder, not back to the list they came from. A
        // single file there also shows that the four replacements are gone.
        const QStringList files = QDir(dir.filePath(QStringLiteral("reminders"))).entryList({QStringLiteral("*.ics")});
        QCOMPARE(files.size(), 1);
        const QByteArray written = readFile(dir.filePath(QStringLiteral("reminders/") + files.first()));
        QVERIFY(written.contains("UID:gone"));
        QVERIFY(written.contains("DESCRIPTION:Details"));
        QVERIFY(written.contains("PRIORITY:2"));
        // Restored means open again.
        QVERIFY(!written.contains("COMPLETED:"));
    }

    // Broken or odd inputs, one per row. The test fixes no outcome for a row, only what must hold
    // for whatever is returned, so the parser may drop an event or repair it.
    void malformedFilesAreReadSafely_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unterminated") << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x\nDTSTART:20260328T100000Z\n");
        QTest::newRow("no DTSTART") << calendar("BEGIN:VEVENT\nUID:x\nRRULE:FREQ=DAILY\nEND:VEVENT\n");
        QTest::newRow("bad RRULE") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART:20260328T100000Z\n"
                                               "RRULE:FREQ=NEVER;BYDAY=XX\nEND:VEVENT\n");
        QTest::newRow("UNTIL before start") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART:20260328T100000Z\n"
                                                        "RRULE:FREQ=DAILY;UNTIL=20200101T000000Z\nEND:VEVENT\n");
        QTest::newRow("unknown zone") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART;TZID=Nowhere/City:20260328T100000\n"
                                                  "DTEND;TZID=Nowhere/City:20260328T110000\nEND:VEVENT\n");
        QTest::newRow("bad dates") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART:00000000T000000Z\n"
                                               "DTEND:99999999T999999Z\nEXDATE:garbage\nRDATE:also\nEND:VEVENT\n");
        // To pass, this event must be left out or have its end changed, because the test demands
        // that no start is later than its end.
        QTest::newRow("end before start") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART:20260328T100000Z\n"
                                                      "DTEND:20260328T080000Z\nEND:VEVENT\n");
        // The vevent() helper returns a whole calendar already, so the event sits three levels
        // deep.
        QTest::newRow("nested calendars")
            << calendar(calendar(vevent("x", "y", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        // An override usually replaces one occurrence of a series. Here there is no series with
        // that UID to apply it to.
        QTest::newRow("orphan override") << calendar("BEGIN:VEVENT\nUID:x\nRECURRENCE-ID:20260328T100000Z\n"
                                                     "DTSTART:20260328T120000Z\nDTEND:20260328T130000Z\nEND:VEVENT\n");
        QTest::newRow("binary") << QByteArray::fromHex(
            "424547494e3a5643414c454e4441520a00fffe01454e443a5643414c454e4441520a");
        // Two tasks share the UID "t", which the test then tries to complete, so the lookup meets
        // a duplicate as well as a bad due date and an unknown status.
        QTest::newRow("todo oddities") << calendar("BEGIN:VTODO\nUID:t\nDUE:garbage\nSTATUS:WHATEVER\nEND:VTODO\n"
                                                   "BEGIN:VTODO\nUID:t\nSUMMARY:dup\nEND:VTODO\n");
    }
    void malformedFilesAreReadSafely()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("c/x.ics")), file));
        VdirEventStore store(dir.path());
        const auto events = await(store.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z")));
        QVERIFY(events);
        for (const StoreEvent &e : *events)
            QVERIFY(e.start.isValid() && e.end.isValid() && e.start <= e.end);
        QVERIFY(await(store.incompleteReminders()));
        // A file without such a task may answer NotFound, and that is fine. Failed is not, even
        // where the file cannot be made sense of.
        QVERIFY(await(store.completeReminder(QStringLiteral("t"))) != StoreWrite::Failed);
    }

    // The same store is asked throughout, so what it remembers from one call could show up in the
    // next.
    void cacheFollowsFileChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c/e.ics"));
        QVERIFY(writeFile(path, vevent("e", "First", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        VdirEventStore store(dir.path());
        const QDateTime from = utc("2026-03-28T00:00:00Z");
        const QDateTime to = utc("2026-03-29T00:00:00Z");
        QCOMPARE(await(store.events(from, to))->first().title, std::optional<QString>(QStringLiteral("First")));
        // The longer title changes the file's size too, so the two versions differ even if both
        // writes get the same timestamp.
        QVERIFY(writeFile(path, vevent("e", "Second title", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        QCOMPARE(await(store.events(from, to))->first().title, std::optional<QString>(QStringLiteral("Second title")));
        QVERIFY(QFile::remove(path));
        // The deleted file's events must go as well. The folder is still there, so the answer is
        // an empty list rather than no answer.
        QVERIFY(await(store.events(from, to))->isEmpty());
    }

    void accessNeedsAUsableRoot()
    {
        QTemporaryDir dir;
        VdirEventStore fresh(dir.filePath(QStringLiteral("a/b/calendars")));
        // Reading does not create the missing folders. It gives no answer until requestAccess()
        // has made them, parents included.
        QVERIFY(!await(fresh.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z"))));
        QVERIFY(await(fresh.requestAccess()));
        QVERIFY(QFileInfo(fresh.root()).isDir());

        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        // The parent of this root is a regular file, so no folder can be created below it and
        // access has to be refused.
        VdirEventStore blocked(dir.filePath(QStringLiteral("plain/calendars")));
        QVERIFY(!await(blocked.requestAccess()));
        QVERIFY(!await(blocked.incompleteReminders()));
    }

    void remindersAreTheIncompleteTodos()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("tasks"));
        QVERIFY(writeFile(list + QStringLiteral("/a.ics"), todo("a", "Buy milk", "DUE;VALUE=DATE:20260401\n")));
        QVERIFY(writeFile(list + QStringLiteral("/b.ics"), todo("b", "Call Bob", "DUE:20260330T080000Z\n")));
        QVERIFY(writeFile(list + QStringLiteral("/c.ics"), todo("c", "Done", "STATUS:COMPLETED\n")));
        QVERIFY(writeFile(list + QStringLiteral("/d.ics"), todo("d", "Dropped", "STATUS:CANCELLED\n")));
        // A COMPLETED time is enough to close a task, even with no STATUS.
        QVERIFY(writeFile(list + QStringLiteral("/e.ics"), todo("e", "Finished", "COMPLETED:20260101T000000Z\n")));
        QVERIFY(writeFile(list + QStringLiteral("/f.ics"), todo("f", {})));
        QVERIFY(writeFile(list + QStringLiteral("/g.ics"), todo({}, "Nameless")));
        VdirEventStore store(dir.path());
        const auto reminders = await(store.incompleteReminders());
        QVERIFY(reminders);
        // Left are "a", "b" and "f". The last file's task has no UID, and completing or removing a
        // task needs one to find it.
        QCOMPARE(reminders->size(), 3);
        QCOMPARE(reminders->at(0).identifier, QStringLiteral("a"));
        // A due date without a time becomes local midnight of that day. This task comes first
        // although "b" is due two days earlier, so the list is not sorted by due date.
        QCOMPARE(reminders->at(0).due, std::optional<QDateTime>(QDateTime(QDate(2026, 4, 1), QTime(0, 0))));
        QCOMPARE(reminders->at(1).due, std::optional<QDateTime>(utc("2026-03-30T08:00:00Z")));
        QCOMPARE(reminders->at(2).identifier, QStringLiteral("f"));
        QVERIFY(!reminders->at(2).title);
    }

    void remindersAreWrittenBack()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("tasks"));
        // The sequence number is here to be counted up: completing the task must turn 2 into 3.
        QVERIFY(writeFile(list + QStringLiteral("/a.ics"), todo("a", "Buy milk", "SEQUENCE:2\n")));
        QVERIFY(writeFile(list + QStringLiteral("/b.ics"), todo("b", "Call Bob")));
        VdirEventStore store(dir.path());
        QCOMPARE(await(store.incompleteReminders())->size(), 2);

        QCOMPARE(await(store.completeReminder(QStringLiteral("a"))), StoreWrite::Done);
        const QByteArray completed = readFile(list + QStringLiteral("/a.ics"));
        QVERIFY(completed.contains("STATUS:COMPLETED"));
        QVERIFY(completed.contains("PERCENT-COMPLETE:100"));
        QVERIFY(completed.contains("SEQUENCE:3"));
        // Completing edits the stored task in place, so properties it has no interest in must
        // survive.
        QVERIFY(completed.contains("SUMMARY:Buy milk"));
        QCOMPARE(await(store.incompleteReminders())->size(), 1);

        QCOMPARE(await(store.removeReminder(QStringLiteral("b"))).result, StoreWrite::Done);
        // The file held nothing but this task, so it goes altogether instead of staying behind as
        // an empty calendar.
        QVERIFY(!QFile::exists(list + QStringLiteral("/b.ics")));
        QCOMPARE(await(store.removeReminder(QStringLiteral("b"))).result, StoreWrite::NotFound);
        // As a path this would lead to a file that exists. Identifiers are compared with UIDs and
        // not used as paths, so nothing is found.
        QCOMPARE(await(store.completeReminder(QStringLiteral("../tasks/a"))), StoreWrite::NotFound);

        // A title cannot break out of its property line.
        const auto created = await(store.createReminder(QStringLiteral("Line\nBEGIN:VEVENT"), std::nullopt));
        QVERIFY(created);
        // A new task gets a file named after its identifier, in the "reminders" folder.
        const QString newFile = dir.filePath(QStringLiteral("reminders/") + *created + QStringLiteral(".ics"));
        QVERIFY(QFile::exists(newFile));
        const QByteArray text = readFile(newFile);
        // The line break is stored as a backslash and an "n", the iCalendar escape, and turned
        // back into a real one when read, as the title check below shows.
        QVERIFY(text.contains("SUMMARY:Line\\nBEGIN:VEVENT"));
        QVERIFY(!text.contains("\nBEGIN:VEVENT"));
        const auto after = await(store.incompleteReminders());
        // Of the first two tasks one is completed and the other removed, so only the new one is
        // open.
        QCOMPARE(after->size(), 1);
        QCOMPARE(after->first().title, std::optional<QString>(QStringLiteral("Line\nBEGIN:VEVENT")));

        // Restoring an existing reminder reuses it; a gone one is made anew.
        QCOMPARE(await(store.restoreReminder(*created, QStringLiteral("x"), std::nullopt, {})), created);
        const auto renewed = await(
            store.restoreReminder(QStringLiteral("b"), QStringLiteral("Call Bob"), utc("2026-04-02T09:00:00Z"), {}));
        QVERIFY(renewed && *renewed != QStringLiteral("b"));
        const auto last = await(store.incompleteReminders());
        // The created task and the renewed one. Restoring the existing task added no second copy.
        QCOMPARE(last->size(), 2);
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The .moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVdirEventStore)
#include "tst_vdireventstore.moc"
