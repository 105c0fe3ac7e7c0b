// The calendar service over a real vdir tree and an injected clock.
#include "CalendarService.h"
#include "IcsFixtures.h"
#include "VdirEventStore.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace IcsFixtures;

namespace {

// The day before Berlin moves to summer time, so Berlin is still one hour ahead of UTC. A date one
// day later would shift the expected time texts below.
const QDateTime kNow = QDateTime(QDate(2026, 3, 28), QTime(9, 0), Qt::UTC);

// One service with everything it leans on. The service is given a raw store pointer and the clock,
// so it is declared last: members are destroyed in reverse order, which ends the service before
// the store, the clock and the folder.
struct Fixture {
    QTemporaryDir dir;
    ManualClock clock{kNow};
    std::unique_ptr<VdirEventStore> store;
    std::unique_ptr<CalendarService> service;

    // The store is opened on the folder above "cal", which makes "cal" one calendar; its "color"
    // file goes for the events beside it.
    QString cal(const QString &name) const { return dir.filePath(QStringLiteral("cal/") + name); }

    // Starts the service and waits for its access answer and first refresh.
    bool start(int refreshMs = CalendarService::kRefreshIntervalMs)
    {
        // This destroys a store left from an earlier start, so an earlier service has to be reset
        // before start() is called again.
        store = std::make_unique<VdirEventStore>(dir.path());
        service = std::make_unique<CalendarService>(store.get(), clock, nullptr, refreshMs);
        // The spy is connected only after the constructor has returned, so start() relies on the
        // first refresh being reported later, from the event loop.
        QSignalSpy refreshed(service.get(), &CalendarService::todayCountChanged);
        return refreshed.wait(5000) && service->isAuthorized();
    }

    // Runs one refresh and returns once its count signal is in, or false after 5 s. wait() counts
    // only signals that arrive after it begins, so a refresh that reported from inside refresh()
    // itself would time out here.
    bool refresh()
    {
        QSignalSpy refreshed(service.get(), &CalendarService::todayCountChanged);
        service->refresh();
        return refreshed.wait(5000);
    }
};

// Negative minutes lie in the past: at(-10) is 08:50 UTC, at(25) is 09:25 UTC.
QDateTime at(int minutesFromNow)
{
    return kNow.addSecs(minutesFromNow * 60);
}

} // namespace

class TestCalendarService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The time texts follow the default locale; without this, "9:50 AM" would depend on the
    // settings of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void eventIn25MinutesIsNext()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("standup.ics")), vevent("standup", "Standup", at(25), at(40))));
        QVERIFY(f.start());
        const auto &next = f.service->nextEvent();
        QVERIFY(next);
        QCOMPARE(next->id, QStringLiteral("standup"));
        QCOMPARE(next->title, QStringLiteral("Standup"));
        QCOMPARE(next->countdownText(f.clock.now()), QStringLiteral("In 25m"));
        QVERIFY(!f.service->currentEvent());
        QCOMPARE(f.service->todayCount(), 1);
        // No "color" file was written for this calendar, so its events take the default.
        QCOMPARE(next->color, CalendarEventInfo::systemBlue());
        // The QVariant form has to carry the same record as the typed getter.
        QCOMPARE(f.service->nextEventValue().value<CalendarEventInfo>(), *next);
    }

    // Two events are running and two start together, with three more that must be left out of the
    // count. Among running events the earliest start wins: "early" began 30 minutes ago and beats
    // "late", although its file name sorts second.
    void windowPicksCurrentAndNext()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("color")), "#336699"));
        // Store order is by file name; equal starts keep it.
        QVERIFY(writeFile(f.cal(QStringLiteral("a-late.ics")), vevent("late", "Late", at(-10), at(30))));
        QVERIFY(writeFile(f.cal(QStringLiteral("b-early.ics")), vevent("early", "Early", at(-30), at(60))));
        QVERIFY(writeFile(f.cal(QStringLiteral("c-next1.ics")), vevent("next1", "Next one", at(90), at(100))));
        // It ends five minutes before "next1" but starts at the same time, so the end must not
        // decide which one is next.
        QVERIFY(writeFile(f.cal(QStringLiteral("d-next2.ics")), vevent("next2", "Next two", at(90), at(95))));
        QVERIFY(writeFile(f.cal(QStringLiteral("e-allday.ics")),
                          calendar("BEGIN:VEVENT\nUID:allday\nDTSTAMP:20260101T000000Z\nSUMMARY:Holiday\n"
                                   "DTSTART;VALUE=DATE:20260328\nDTEND;VALUE=DATE:20260329\nEND:VEVENT\n")));
        // It has the earliest start of the timed events, so it would become the current one if
        // events that are already over were not dropped.
        QVERIFY(writeFile(f.cal(QStringLiteral("f-ended.ics")), vevent("ended", "Ended", at(-60), at(-5))));
        // Starts one minute more than 24 hours from now, and must not be counted.
        QVERIFY(writeFile(f.cal(QStringLiteral("g-tomorrow.ics")),
                          vevent("far", "Far", at(24 * 60 + 1), at(24 * 60 + 30))));
        QVERIFY(f.start());
        QCOMPARE(f.service->currentEvent()->id, QStringLiteral("early"));
        QCOMPARE(f.service->currentEvent()->color, QColor(0x33, 0x66, 0x99));
        // "early" ends in 60 minutes, 3600 s, and a full hour keeps its zero minutes.
        QCOMPARE(f.service->currentEvent()->countdownText(f.clock.now()), QStringLiteral("Ends 1h 0m"));
        QCOMPARE(f.service->nextEvent()->id, QStringLiteral("next1"));
        // Counted are late, early, next1 and next2. The running all-day event, the ended one and
        // tomorrow's are not.
        QCOMPARE(f.service->todayCount(), 4);
    }

    // An all-day event alone leaves the service with nothing to show, yet the refresh still
    // signals, or start() would fail. DTEND is left out here, which in iCalendar makes the event
    // last one day.
    void onlyAllDayOrNothing()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("allday.ics")),
                          calendar("BEGIN:VEVENT\nUID:allday\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART;VALUE=DATE:20260328\nEND:VEVENT\n")));
        QVERIFY(f.start());
        QVERIFY(!f.service->currentEvent());
        QVERIFY(!f.service->nextEvent());
        // With no next event the variant is invalid, not a record with default values.
        QVERIFY(!f.service->nextEventValue().isValid());
        QCOMPARE(f.service->todayCount(), 0);
    }

    // An event with neither UID nor summary still gets a title and an identifier, the latter an
    // upper-case UUID made up by the service's side and not read from the file.
    void defaultsForMissingFields()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("anon.ics")), vevent({}, QByteArray(), at(5), at(10))));
        QVERIFY(f.start());
        // Copied by value, so the record from before the refresh is still there to compare with
        // the new one.
        const CalendarEventInfo first = *f.service->nextEvent();
        QCOMPARE(first.title, QStringLiteral("Event"));
        // fromString() gives a null QUuid for text it cannot parse, so this checks the form of the
        // identifier.
        QVERIFY(QUuid::fromString(first.id) != QUuid());
        QCOMPARE(first.id, first.id.toUpper());
        QVERIFY(f.refresh());
        // A fresh identifier at every refresh: the records differ.
        QVERIFY(f.service->nextEvent()->id != first.id);
        QVERIFY(*f.service->nextEvent() != first);
    }

    void everyRefreshNotifiesAndTimerRefreshes()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("e.ics")), vevent("e", "E", at(25), at(30))));
        QVERIFY(f.start());
        // The spies are attached after start(), so the signals of the first refresh are not in
        // their counts.
        QSignalSpy next(f.service.get(), &CalendarService::nextEventChanged);
        QSignalSpy current(f.service.get(), &CalendarService::currentEventChanged);
        QSignalSpy count(f.service.get(), &CalendarService::todayCountChanged);
        // Nothing changed, and still every property notifies.
        QVERIFY(f.refresh());
        QCOMPARE(next.size(), 1);
        QCOMPARE(current.size(), 1);
        QCOMPARE(count.size(), 1);

        // The timer picks up a change on disk.
        Fixture g;
        QVERIFY(writeFile(g.cal(QStringLiteral("e.ics")), vevent("e", "E", at(25), at(30))));
        // With a 50 ms interval the timer does the work; refresh() is never called on this
        // fixture.
        QVERIFY(g.start(50));
        // Starts in 5 minutes, ahead of "e" in 25, so the new file must change both the count and
        // the next event.
        QVERIFY(writeFile(g.cal(QStringLiteral("f.ics")), vevent("f", "F", at(5), at(6))));
        QTRY_COMPARE_WITH_TIMEOUT(g.service->todayCount(), 2, 5000);
        QCOMPARE(g.service->nextEvent()->id, QStringLiteral("f"));
    }

    // A refused store leaves the service unauthorised, and later refreshes neither signal nor
    // touch its values.
    void withoutAccessNothingChanges()
    {
        QTemporaryDir dir;
        // A regular file stands where the store path needs a folder, so "plain/calendars" can
        // neither exist nor be created.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
        ManualClock clock(kNow);
        VdirEventStore store(dir.filePath(QStringLiteral("plain/calendars")));
        CalendarService service(&store, clock);
        QSignalSpy authorized(&service, &CalendarService::isAuthorizedChanged);
        // The signal comes for a refusal as well, although the value stays false; waiting for it
        // tells a refusal from an answer still on its way.
        QVERIFY(authorized.wait(5000));
        QVERIFY(!service.isAuthorized());
        QSignalSpy refreshed(&service, &CalendarService::todayCountChanged);
        service.refresh();
        // Proves an absence, so a passing run always spends the full 200 ms here.
        QVERIFY(!refreshed.wait(200));
        QVERIFY(!service.nextEvent());
        QCOMPARE(service.todayCount(), 0);

        // A service without a store is never authorised.
        CalendarService bare;
        bare.refresh();
        QVERIFY(!bare.isAuthorized());
    }

    void accessIsAskedAtEveryStart()
    {
        Fixture f;
        QVERIFY(writeFile(f.cal(QStringLiteral("e.ics")), vevent("e", "E", at(25), at(30))));
        QVERIFY(f.start());
        // A second launch over the same folder is authorised again.
        f.service.reset();
        QVERIFY(f.start());
        QCOMPARE(f.service->todayCount(), 1);
    }

    // Seconds are cut down to whole minutes, never rounded up: 119.9 s is "1m". Below 60 s the
    // text is "now", which also takes in negative values and NaN. Hours do not roll over into
    // days, so 90000 s reads "25h 0m".
    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("now");
        QTest::newRow("59.9") << 59.9 << QStringLiteral("now");
        QTest::newRow("60") << 60.0 << QStringLiteral("1m");
        QTest::newRow("119.9") << 119.9 << QStringLiteral("1m");
        QTest::newRow("3599") << 3599.0 << QStringLiteral("59m");
        QTest::newRow("3600") << 3600.0 << QStringLiteral("1h 0m");
        QTest::newRow("5400") << 5400.0 << QStringLiteral("1h 30m");
        QTest::newRow("90000") << 90000.0 << QStringLiteral("25h 0m");
        QTest::newRow("-30") << -30.0 << QStringLiteral("now");
        QTest::newRow("nan") << std::nan("") << QStringLiteral("now");
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(CalendarEventInfo::durationText(seconds), text);
    }

    // Start and end are offsets in seconds from kNow. The countdown runs to the end while the
    // event is in progress and otherwise to its start.
    void countdownAndTimeTexts_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<int>("endSecs");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<QString>("time");
        // kNow is 10:00 in Berlin.
        QTest::newRow("in progress") << -600 << 3030 << false << QStringLiteral("Ends 50m")
                                     << QStringLiteral("9:50 AM \u2013 10:50 AM");
        // 7500 s is 2 h 5 min, and 10:00 plus that is 12:05; the end at 9000 s is two and a half
        // hours on, 12:30.
        QTest::newRow("later") << 7500 << 9000 << false << QStringLiteral("In 2h 5m")
                               << QStringLiteral("12:05 PM \u2013 12:30 PM");
        QTest::newRow("within the minute")
            << 30 << 600 << false << QStringLiteral("In now") << QStringLiteral("10:00 AM \u2013 10:10 AM");
        // Once over, the event no longer counts as in progress, so the text falls back to the
        // start, whose negative distance reads "now".
        QTest::newRow("ended") << -600 << -60 << false << QStringLiteral("In now")
                               << QStringLiteral("9:50 AM \u2013 9:59 AM");
        // The all-day flag replaces only the time range; the countdown is worked out from the
        // dates as for other events.
        QTest::newRow("all day") << -3600 << 3600 << true << QStringLiteral("Ends 1h 0m") << QStringLiteral("All day");
    }
    // The record is filled in by hand, so neither store nor service takes part.
    void countdownAndTimeTexts()
    {
        QFETCH(int, startSecs);
        QFETCH(int, endSecs);
        QFETCH(bool, allDay);
        QFETCH(QString, countdown);
        QFETCH(QString, time);
        CalendarEventInfo info;
        info.startDate = kNow.addSecs(startSecs);
        info.endDate = kNow.addSecs(endSecs);
        info.isAllDay = allDay;
        QCOMPARE(info.countdownText(kNow), countdown);
        QCOMPARE(info.timeText(), time);
    }
};

QTEST_GUILESS_MAIN(TestCalendarService)
#include "tst_calendarservice.moc"
