// The vdir store against real iCalendar files; runs under TZ=Europe/Berlin.
#include "IcsFixtures.h"
#include "VdirEventStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace IcsFixtures;

namespace {

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

template<typename T>
T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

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
                    + ":20260330T100000\nSUMMARY:Moved\nDTSTART;TZID=" + tzid + ":20260330T150000\nDTEND;TZID="
                    + tzid + ":20260330T151500\nEND:VEVENT\n");
}

QList<StoreEvent> withId(const QList<StoreEvent> &events, const QString &id)
{
    QList<StoreEvent> out;
    for (const StoreEvent &e : events) {
        if (e.identifier == id)
            out.append(e);
    }
    return out;
}

} // namespace

class TestVdirEventStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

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
        const auto events = await(store.events(utc("2026-03-26T00:00:00Z"), utc("2026-04-01T00:00:00Z")));
        QVERIFY(events);
        QList<QDateTime> starts;
        QStringList titles;
        for (const StoreEvent &e : *events) {
            starts.append(e.start);
            titles.append(e.title.value_or(QString()));
            QCOMPARE(e.start.secsTo(e.end), 15 * 60);
            QVERIFY(!e.allDay);
        }
        const QList<QDateTime> expected{utc("2026-03-26T09:00:00Z"), utc("2026-03-28T09:00:00Z"),
                                        utc("2026-03-29T08:00:00Z"), utc("2026-03-30T13:00:00Z"),
                                        utc("2026-03-31T08:00:00Z")};
        QCOMPARE(starts, expected);
        QCOMPARE(titles, (QStringList{QStringLiteral("Standup"), QStringLiteral("Standup"),
                                      QStringLiteral("Standup"), QStringLiteral("Moved"),
                                      QStringLiteral("Standup")}));
    }

    void singleEventsKeepTheirShape()
    {
        QTemporaryDir dir;
        const QString cal = dir.filePath(QStringLiteral("home"));
        QVERIFY(writeFile(cal + QStringLiteral("/color"), "#ff8800\n"));
        QVERIFY(writeFile(cal + QStringLiteral("/allday.ics"),
                          calendar("BEGIN:VEVENT\nUID:allday\nDTSTAMP:20260101T000000Z\nSUMMARY:Trip\n"
                                   "DTSTART;VALUE=DATE:20260328\nDTEND;VALUE=DATE:20260330\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/zero.ics"),
                          vevent("zero", "Reminder", utc("2026-03-28T12:00:00Z"), utc("2026-03-28T12:00:00Z"))));
        QVERIFY(writeFile(cal + QStringLiteral("/noend.ics"),
                          calendar("BEGIN:VEVENT\nUID:noend\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T130000Z\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/duration.ics"),
                          calendar("BEGIN:VEVENT\nUID:duration\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T140000Z\nDURATION:PT45M\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/floating.ics"),
                          calendar("BEGIN:VEVENT\nUID:floating\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T120000\nDTEND:20260328T130000\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/nouid.ics"),
                          vevent({}, "Anonymous", utc("2026-03-28T15:00:00Z"), utc("2026-03-28T16:00:00Z"))));
        QVERIFY(writeFile(cal + QStringLiteral("/cancelled.ics"),
                          calendar("BEGIN:VEVENT\nUID:cancelled\nDTSTAMP:20260101T000000Z\nSTATUS:CANCELLED\n"
                                   "DTSTART:20260328T160000Z\nDTEND:20260328T170000Z\nEND:VEVENT\n")));
        QVERIFY(writeFile(cal + QStringLiteral("/outside.ics"),
                          vevent("outside", "Later", utc("2026-04-10T10:00:00Z"), utc("2026-04-10T11:00:00Z"))));
        QVERIFY(writeFile(cal + QStringLiteral("/garbage.ics"), "this is not iCalendar\n"));
        QVERIFY(writeFile(cal + QStringLiteral("/rdate.ics"),
                          calendar("BEGIN:VEVENT\nUID:rdate\nDTSTAMP:20260101T000000Z\n"
                                   "DTSTART:20260328T180000Z\nDURATION:PT30M\n"
                                   "RDATE:20260328T200000Z,20260328T220000Z\nRDATE;TZID=Europe/Berlin:20260328T233000\n"
                                   "END:VEVENT\n")));
        QByteArray big = vevent("big", "Big", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"));
        big.insert(big.indexOf("END:VEVENT"), "DESCRIPTION:" + QByteArray(VdirEventStore::kMaxFileSize, 'x') + "\n");
        QVERIFY(writeFile(cal + QStringLiteral("/big.ics"), big));

        VdirEventStore store(dir.path());
        const auto events = await(store.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z")));
        QVERIFY(events);

        const auto allDay = withId(*events, QStringLiteral("allday"));
        QCOMPARE(allDay.size(), 1);
        QVERIFY(allDay.first().allDay);
        QCOMPARE(allDay.first().start, QDateTime(QDate(2026, 3, 28), QTime(0, 0)));
        QCOMPARE(allDay.first().end, QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        QCOMPARE(allDay.first().calendarColor, std::optional<QColor>(QColor(0xff, 0x88, 0x00)));

        const auto zero = withId(*events, QStringLiteral("zero"));
        QCOMPARE(zero.size(), 1);
        QCOMPARE(zero.first().start, zero.first().end);

        const auto noEnd = withId(*events, QStringLiteral("noend"));
        QCOMPARE(noEnd.size(), 1);
        QCOMPARE(noEnd.first().end, utc("2026-03-28T13:00:00Z"));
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
        QCOMPARE(rdates, (QList<QDateTime>{utc("2026-03-28T18:00:00Z"), utc("2026-03-28T20:00:00Z"),
                                           utc("2026-03-28T22:00:00Z"), utc("2026-03-28T22:30:00Z")}));
        QCOMPARE(events->size(), 10);
    }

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
        QVERIFY(withId(*events, QStringLiteral("counted")).size() <= VdirEventStore::kMaxInstancesPerEvent);
        QVERIFY2(timer.elapsed() < 10000, "expansion must stay bounded");
    }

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
        QTest::newRow("end before start") << calendar("BEGIN:VEVENT\nUID:x\nDTSTART:20260328T100000Z\n"
                                                      "DTEND:20260328T080000Z\nEND:VEVENT\n");
        QTest::newRow("nested calendars") << calendar(calendar(vevent("x", "y", utc("2026-03-28T10:00:00Z"),
                                                                      utc("2026-03-28T11:00:00Z"))));
        QTest::newRow("orphan override") << calendar("BEGIN:VEVENT\nUID:x\nRECURRENCE-ID:20260328T100000Z\n"
                                                     "DTSTART:20260328T120000Z\nDTEND:20260328T130000Z\nEND:VEVENT\n");
        QTest::newRow("binary") << QByteArray::fromHex(
            "424547494e3a5643414c454e4441520a00fffe01454e443a5643414c454e4441520a");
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
        QVERIFY(await(store.completeReminder(QStringLiteral("t"))) != StoreWrite::Failed);
    }

    void cacheFollowsFileChanges()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c/e.ics"));
        QVERIFY(writeFile(path, vevent("e", "First", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        VdirEventStore store(dir.path());
        const QDateTime from = utc("2026-03-28T00:00:00Z");
        const QDateTime to = utc("2026-03-29T00:00:00Z");
        QCOMPARE(await(store.events(from, to))->first().title, std::optional<QString>(QStringLiteral("First")));
        QVERIFY(writeFile(path, vevent("e", "Second title", utc("2026-03-28T10:00:00Z"), utc("2026-03-28T11:00:00Z"))));
        QCOMPARE(await(store.events(from, to))->first().title,
                 std::optional<QString>(QStringLiteral("Second title")));
        QVERIFY(QFile::remove(path));
        QVERIFY(await(store.events(from, to))->isEmpty());
    }

    void accessNeedsAUsableRoot()
    {
        QTemporaryDir dir;
        VdirEventStore fresh(dir.filePath(QStringLiteral("a/b/calendars")));
        QVERIFY(!await(fresh.events(utc("2026-03-28T00:00:00Z"), utc("2026-03-29T00:00:00Z"))));
        QVERIFY(await(fresh.requestAccess()));
        QVERIFY(QFileInfo(fresh.root()).isDir());

        QVERIFY(writeFile(dir.filePath(QStringLiteral("plain")), "x"));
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
        QVERIFY(writeFile(list + QStringLiteral("/e.ics"), todo("e", "Finished", "COMPLETED:20260101T000000Z\n")));
        QVERIFY(writeFile(list + QStringLiteral("/f.ics"), todo("f", {})));
        QVERIFY(writeFile(list + QStringLiteral("/g.ics"), todo({}, "Nameless")));
        VdirEventStore store(dir.path());
        const auto reminders = await(store.incompleteReminders());
        QVERIFY(reminders);
        QCOMPARE(reminders->size(), 3);
        QCOMPARE(reminders->at(0).identifier, QStringLiteral("a"));
        QCOMPARE(reminders->at(0).due, std::optional<QDateTime>(QDateTime(QDate(2026, 4, 1), QTime(0, 0))));
        QCOMPARE(reminders->at(1).due, std::optional<QDateTime>(utc("2026-03-30T08:00:00Z")));
        QCOMPARE(reminders->at(2).identifier, QStringLiteral("f"));
        QVERIFY(!reminders->at(2).title);
    }

    void remindersAreWrittenBack()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("tasks"));
        QVERIFY(writeFile(list + QStringLiteral("/a.ics"), todo("a", "Buy milk", "SEQUENCE:2\n")));
        QVERIFY(writeFile(list + QStringLiteral("/b.ics"), todo("b", "Call Bob")));
        VdirEventStore store(dir.path());
        QCOMPARE(await(store.incompleteReminders())->size(), 2);

        QCOMPARE(await(store.completeReminder(QStringLiteral("a"))), StoreWrite::Done);
        const QByteArray completed = readFile(list + QStringLiteral("/a.ics"));
        QVERIFY(completed.contains("STATUS:COMPLETED"));
        QVERIFY(completed.contains("PERCENT-COMPLETE:100"));
        QVERIFY(completed.contains("SEQUENCE:3"));
        QVERIFY(completed.contains("SUMMARY:Buy milk"));
        QCOMPARE(await(store.incompleteReminders())->size(), 1);

        QCOMPARE(await(store.removeReminder(QStringLiteral("b"))), StoreWrite::Done);
        QVERIFY(!QFile::exists(list + QStringLiteral("/b.ics")));
        QCOMPARE(await(store.removeReminder(QStringLiteral("b"))), StoreWrite::NotFound);
        QCOMPARE(await(store.completeReminder(QStringLiteral("../tasks/a"))), StoreWrite::NotFound);

        // A title cannot break out of its property line.
        const auto created = await(store.createReminder(QStringLiteral("Line\nBEGIN:VEVENT"), std::nullopt));
        QVERIFY(created);
        const QString newFile = dir.filePath(QStringLiteral("reminders/") + *created + QStringLiteral(".ics"));
        QVERIFY(QFile::exists(newFile));
        const QByteArray text = readFile(newFile);
        QVERIFY(text.contains("SUMMARY:Line\\nBEGIN:VEVENT"));
        QVERIFY(!text.contains("\nBEGIN:VEVENT"));
        const auto after = await(store.incompleteReminders());
        QCOMPARE(after->size(), 1);
        QCOMPARE(after->first().title, std::optional<QString>(QStringLiteral("Line\nBEGIN:VEVENT")));

        // Restoring an existing reminder reuses it; a gone one is made anew.
        QCOMPARE(await(store.restoreReminder(*created, QStringLiteral("x"), std::nullopt)), created);
        const auto renewed = await(store.restoreReminder(QStringLiteral("b"), QStringLiteral("Call Bob"),
                                                         utc("2026-04-02T09:00:00Z")));
        QVERIFY(renewed && *renewed != QStringLiteral("b"));
        const auto last = await(store.incompleteReminders());
        QCOMPARE(last->size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestVdirEventStore)
#include "tst_vdireventstore.moc"
