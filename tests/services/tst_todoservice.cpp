// The todo list: its rules against a scripted store, then end to end over
// a real vdir task list.
#include "EventStore.h"
#include "IcsFixtures.h"
#include "LogCapture.h"
#include "SettingsStore.h"
#include "StoredJson.h"
#include "TodoService.h"
#include "VdirEventStore.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

using namespace IcsFixtures;

namespace {

// A fixed UTC time, so due dates and trash ages do not depend on the day or the time zone of the
// test run.
const QDateTime kNow = QDateTime(QDate(2026, 3, 28), QTime(9, 0), Qt::UTC);
// How long a completed entry stays listed before it is removed. Tests that must see nothing happen
// wait three times this long.
constexpr int kDelayMs = 60;

// A scripted reminders store; every answer is ready at once.
class FakeStore final : public EventStore
{
public:
    bool granted = true;
    // No value stands for a failed fetch, an empty list for a store without reminders. Completing
    // or removing only logs the call and leaves this list alone, so a later fetch still returns
    // the reminder unless the test changes the list.
    std::optional<QList<StoreReminder>> reminders = QList<StoreReminder>();
    // Shared by completeReminder() and removeReminder(), so a test that needs different outcomes
    // sets it again between the two actions.
    StoreWrite writeResult = StoreWrite::Done;
    QByteArray removedComponent;
    QByteArray restoredComponent;
    bool createFails = false;
    // The ids that restoreReminder() treats as still present in the store. Any other id gets a new
    // one from newId(), or none when createFails is set.
    QStringList existing;
    // The calls in the order they came in, logged when asked and not when answered. Access
    // requests are not logged, so an empty list means that no reminder was read or written.
    QStringList calls;
    int created = 0;

    QFuture<bool> requestAccess() override { return QtFuture::makeReadyFuture(bool(granted)); }
    QFuture<std::optional<QList<StoreEvent>>> events(const QDateTime &, const QDateTime &) override
    {
        return QtFuture::makeReadyFuture(std::optional<QList<StoreEvent>>());
    }
    QFuture<std::optional<QList<StoreReminder>>> incompleteReminders() override
    {
        calls << QStringLiteral("fetch");
        // Hands out a copy, so changing the list afterwards affects the next fetch and not an
        // answer already on its way.
        return QtFuture::makeReadyFuture(std::optional<QList<StoreReminder>>(reminders));
    }
    QFuture<StoreWrite> completeReminder(const QString &id) override
    {
        calls << QStringLiteral("complete ") + id;
        return QtFuture::makeReadyFuture(StoreWrite(writeResult));
    }
    QFuture<StoreRemoval> removeReminder(const QString &id) override
    {
        calls << QStringLiteral("remove ") + id;
        return QtFuture::makeReadyFuture(StoreRemoval{writeResult, removedComponent});
    }
    QFuture<std::optional<QString>> createReminder(const QString &title, const std::optional<QDateTime> &) override
    {
        calls << QStringLiteral("create ") + title;
        return QtFuture::makeReadyFuture(newId());
    }
    QFuture<std::optional<QString>> restoreReminder(const QString &id, const QString &title,
                                                    const std::optional<QDateTime> &,
                                                    const QByteArray &component) override
    {
        calls << QStringLiteral("restore ") + id;
        restoredComponent = component;
        if (existing.contains(id))
            return QtFuture::makeReadyFuture(std::optional<QString>(id));
        Q_UNUSED(title);
        return QtFuture::makeReadyFuture(newId());
    }

private:
    // Shared by creating and restoring, so `created` counts both. The ids run new-1, new-2 and so
    // on, and a failure uses up no number.
    std::optional<QString> newId()
    {
        if (createFails)
            return std::nullopt;
        return QStringLiteral("new-%1").arg(++created);
    }
};

StoreReminder reminder(const QString &id, const std::optional<QString> &title,
                       const std::optional<QDateTime> &due = std::nullopt)
{
    return StoreReminder{id, title, due};
}

// An entry without a reminder behind it. It gets a fresh id on each call, so it matches nothing in
// a service's list unless the test puts it there.
TodoItem local(const QString &title)
{
    TodoItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    return item;
}

// The mask drops the file type bits that stat() also returns, so the result compares directly with
// a number such as 0640. A file that cannot be examined gives -1, which equals no mode.
int modeOf(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QStringList titles(const QList<TodoItem> &items)
{
    QStringList out;
    for (const TodoItem &i : items)
        out << i.title;
    return out;
}

// The service works on the other members through references and a pointer. It is declared last and
// so destroyed first, while they are still alive; keep that order.
struct Fixture {
    SettingsStore settings;
    FakeStore store;
    ManualClock clock{kNow};
    std::unique_ptr<TodoService> service;

    // Starts the service and waits for its access answer (and first fetch).
    bool start(bool granted = true, int delayMs = kDelayMs)
    {
        store.granted = granted;
        // The first timing is the interval of the periodic tick, 60 s here so that it does not
        // interfere. The second is the delay between completing an entry and removing it.
        service = std::make_unique<TodoService>(settings, &store, clock, nullptr, TodoTiming{60'000, delayMs});
        QSignalSpy authorized(service.get(), &TodoService::isAuthorizedChanged);
        QSignalSpy listed(service.get(), &TodoService::itemsChanged);
        if (!authorized.wait(2000))
            return false;
        // QSignalSpy::wait() only notices signals that arrive while it waits. The first fetch may
        // already have been answered during the wait for access, so the count is looked at before
        // waiting again. Without access there is no fetch to wait for.
        return !granted || listed.size() > 0 || listed.wait(2000);
    }

    // Fetches and waits until the service has taken the store's answer.
    bool fetch()
    {
        // The store logs the call as it is made, so the count tells at once whether the service
        // asked at all. If it did not, as without access, the helper fails right away instead of
        // running into the timeout.
        const qsizetype asked = store.calls.count(QStringLiteral("fetch"));
        QSignalSpy listed(service.get(), &TodoService::itemsChanged);
        service->fetchReminders();
        if (store.calls.count(QStringLiteral("fetch")) != asked + 1)
            return false;
        if (store.reminders)
            return listed.wait(2000);
        // A failed answer shows nothing. The store answers at once, so the
        // answer is taken on the next turn of the event loop.
        bool turned = false;
        // Queued calls to one object run in the order they were posted. The service's handling of
        // the answer is already in the queue, so once this one has run the answer has been taken.
        QMetaObject::invokeMethod(
            service.get(), [&turned] { turned = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([&turned] { return turned; }, 2000);
    }

    // Runs an action and waits for `signal`, by which its store answer shows.
    template<typename Signal, typename F>
    bool shows(Signal signal, F &&action)
    {
        QSignalSpy spy(service.get(), signal);
        action();
        return spy.wait(2000);
    }

    // Decodes what was saved instead of asking the service, so tests can compare the two. A
    // missing or unreadable value comes back as an empty list.
    QList<TodoItem> storedItems() const
    {
        return TodoService::decodeItems(settings.data(QStringLiteral("todo_local_v1")).value_or(QByteArray()))
            .value_or(QList<TodoItem>());
    }
};

} // namespace

class TestTodoService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Blankness only decides whether a title is accepted; an accepted one is kept exactly as
    // typed, so "  milk" keeps its leading spaces. A lone line break counts as text, while a
    // no-break space counts as blank.
    void addTrimsOnlySpacesAndTabs_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("added");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces and tabs") << QStringLiteral(" \t  ") << false;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0 ") << false;
        QTest::newRow("leading spaces") << QStringLiteral("  milk") << true;
        QTest::newRow("line break") << QStringLiteral("\n") << true;
    }
    void addTrimsOnlySpacesAndTabs()
    {
        QFETCH(QString, title);
        QFETCH(bool, added);
        Fixture f;
        QVERIFY(f.start(false));
        f.service->add(title);
        QCOMPARE(f.service->items().size(), added ? 1 : 0);
        if (added) {
            QCOMPARE(f.service->items().first().title, title);
            QVERIFY(!f.service->items().first().reminderID);
            QCOMPARE(f.storedItems(), f.service->items());
        }
    }

    void completeMarksThenRemoves()
    {
        Fixture f;
        QVERIFY(f.start(false));
        // New entries go to the front, so after adding b and then a the list reads a, b.
        f.service->add(QStringLiteral("b"));
        f.service->add(QStringLiteral("a"));
        const TodoItem a = f.service->items().first();
        f.service->complete(a);
        QVERIFY(f.service->items().first().isCompleted);
        // Not saved before the removal.
        QVERIFY(!f.storedItems().first().isCompleted);
        QTRY_COMPARE_WITH_TIMEOUT(f.service->items().size(), 1, 2000);
        QCOMPARE(titles(f.storedItems()), QStringList{QStringLiteral("b")});

        QSignalSpy changed(f.service.get(), &TodoService::itemsChanged);
        // The entry is gone by now. Completing it again must neither bring it back nor announce a
        // change, also after the delay has run out.
        f.service->complete(a);
        QTest::qWait(kDelayMs * 3);
        QCOMPARE(changed.size(), 0);
    }

    // The removed reminder's text goes with its trash entry and back to
    // the store on restore, unless it is too large for the settings file.
    void deletedReminderTravelsWithItsEntry_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("kept");
        QTest::newRow("small") << qsizetype(300) << true;
        QTest::newRow("at the limit") << TodoService::kMaxKeptComponent << true;
        QTest::newRow("too large") << TodoService::kMaxKeptComponent + 1 << false;
    }
    void deletedReminderTravelsWithItsEntry()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, kept);
        Fixture f;
        f.store.reminders = QList<StoreReminder>{reminder(QStringLiteral("r1"), QStringLiteral("Task"))};
        QVERIFY(f.start());
        // Pads the 17-byte header with x up to exactly `size` bytes, so the rows sit precisely at
        // and just above the limit.
        f.store.removedComponent = QByteArray("BEGIN:VCALENDAR\r\n").leftJustified(size, 'x');
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("too large to keep")));
        QVERIFY(f.shows(&TodoService::trashChanged, [&] { f.service->deleteItem(f.service->items().first()); }));
        QCOMPARE(f.service->trash().size(), 1);
        QCOMPARE(f.service->trash().first().component.has_value(), kept);
        // The copy in the settings has to agree with the one in memory, or the text would be lost
        // after a restart.
        const auto stored = TodoService::decodeTrash(*f.settings.data(f.service->trashKey));
        QCOMPARE(stored->first().component, f.service->trash().first().component);
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->restore(f.service->trash().first()); }));
        // When the text was dropped the store receives an empty component and has just the title
        // and due date to work from.
        QCOMPARE(f.store.restoredComponent, kept ? f.store.removedComponent : QByteArray());
    }

    void deleteAndRestore()
    {
        Fixture f;
        QVERIFY(f.start(false));
        f.service->add(QStringLiteral("a"));
        f.service->add(QStringLiteral("b"));
        // The list reads b, a at this point, so index 1 is a.
        TodoItem a = f.service->items().at(1);
        f.service->deleteItem(f.service->items().first());
        f.clock.advanceMs(1000);
        // The copy now differs from the listed entry, yet deleting it still takes that entry out,
        // so entries are not matched by all their fields. Restoring it later also has to clear the
        // tick.
        a.isCompleted = true;
        f.service->deleteItem(a);
        QVERIFY(f.service->items().isEmpty());
        QCOMPARE(f.service->trash().size(), 2);
        QCOMPARE(f.service->trash().first().item.title, QStringLiteral("a"));
        QCOMPARE(f.service->trash().first().deletedDate, f.clock.now());
        // An entry that is not in the list still goes to the trash.
        f.service->deleteItem(local(QStringLiteral("ghost")));
        QCOMPARE(f.service->trash().size(), 3);

        // The trash has the newest entry first: ghost, a, b. Index 1 is therefore a.
        f.service->restore(f.service->trash().at(1));
        QCOMPARE(titles(f.service->items()), QStringList{QStringLiteral("a")});
        QVERIFY(!f.service->items().first().isCompleted);
        QCOMPARE(f.service->trash().size(), 2);
        const auto storedTrash =
            TodoService::decodeTrash(f.settings.data(QStringLiteral("todo_trash_v1")).value_or(QByteArray()));
        QCOMPARE(storedTrash, std::optional<QList<TrashedItem>>(f.service->trash()));
    }

    // "old" is deleted one second before "edge". After the retention time has passed, "old" is one
    // second over it and goes, while "edge" is exactly at it and stays; one more second removes
    // that too.
    void purgeKeepsSevenDays()
    {
        Fixture f;
        QVERIFY(f.start(false));
        f.service->deleteItem(local(QStringLiteral("old")));
        f.clock.advanceMs(1000);
        f.service->deleteItem(local(QStringLiteral("edge")));
        f.clock.advanceMs(qint64(TodoService::kTrashRetentionSecs) * 1000);
        f.service->purgeTrash();
        QCOMPARE(f.service->trash().size(), 1);
        QCOMPARE(f.service->trash().first().item.title, QStringLiteral("edge"));
        f.clock.advanceMs(1000);
        // tick() has to purge even though access was refused and there is nothing to fetch.
        f.service->tick();
        QVERIFY(f.service->trash().isEmpty());
    }

    void timerPurgesThenFetches()
    {
        SettingsStore settings;
        FakeStore store;
        store.reminders = QList<StoreReminder>{reminder(QStringLiteral("r1"), QStringLiteral("one"))};
        ManualClock clock(kNow);
        // The 50 ms interval runs in real time, while the age of trash entries follows the manual
        // clock. The test therefore moves the clock and waits for the timer.
        TodoService service(settings, &store, clock, nullptr, TodoTiming{50, kDelayMs});
        QTRY_VERIFY_WITH_TIMEOUT(service.isAuthorized(), 2000);
        service.deleteItem(local(QStringLiteral("old")));
        clock.advanceMs((TodoService::kTrashRetentionSecs + 1) * 1000);
        store.reminders->append(reminder(QStringLiteral("r2"), QStringLiteral("two")));
        QTRY_COMPARE_WITH_TIMEOUT(service.items().size(), 2, 2000);
        // Checked without waiting: by the time the second reminder shows, the purge of the same
        // tick has already run.
        QVERIFY(service.trash().isEmpty());
    }

    void unchangedListsAreNotRewritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        SettingsStore settings(path);
        ManualClock clock(kNow);
        TodoService service(settings, nullptr, clock, nullptr, TodoTiming{60'000, kDelayMs});
        service.add(QStringLiteral("a"));
        service.purgeTrash();
        QVERIFY(QFile::exists(path));
        // Removing the file makes a write visible. Purging an already empty trash and merging a
        // failed fetch change nothing, so neither may create the file again.
        QVERIFY(QFile::remove(path));
        service.purgeTrash();
        service.mergeReminders(std::nullopt);
        QVERIFY(!QFile::exists(path));
    }

    void mergeOrdersAndKeepsIdentity()
    {
        Fixture f;
        // Saved before the service is built, because the service loads its list from the settings
        // at that point.
        f.settings.setData(QStringLiteral("todo_local_v1"), TodoService::encodeItems({local(QStringLiteral("mine"))}));
        f.store.reminders = QList<StoreReminder>{
            reminder(QStringLiteral("r1"), QStringLiteral("undated 1")),
            reminder(QStringLiteral("r2"), QStringLiteral("late"), kNow.addDays(2)),
            reminder(QStringLiteral("r3"), QString()),
            reminder(QStringLiteral("r4"), std::nullopt),
            reminder(QStringLiteral("r5"), QStringLiteral("early"), kNow.addDays(1)),
            reminder(QStringLiteral("r6"), QStringLiteral("undated 2")),
        };
        QVERIFY(f.start());
        // Local entries come first, then reminders by due date, then undated ones in the store's
        // order. The early one passes the late one although the store lists it later, and r3 and
        // r4 are left out because they have no title.
        QCOMPARE(titles(f.service->items()),
                 (QStringList{QStringLiteral("mine"), QStringLiteral("early"), QStringLiteral("late"),
                              QStringLiteral("undated 1"), QStringLiteral("undated 2")}));
        QCOMPARE(f.service->items().at(1).dueDate, std::optional<QDateTime>(kNow.addDays(1)));
        QCOMPARE(f.service->items().at(1).reminderID, std::optional<QString>(QStringLiteral("r5")));
        const QList<TodoItem> before = f.service->items();
        // The same answer again must give the same entries in the same order, not new ones made
        // from the same reminders.
        QVERIFY(f.fetch());
        QCOMPARE(f.service->items(), before);

        // No answer changes nothing; an empty answer drops every reminder.
        f.store.reminders = std::nullopt;
        QVERIFY(f.fetch());
        QCOMPARE(f.service->items(), before);
        f.store.reminders = QList<StoreReminder>();
        QVERIFY(f.fetch());
        QCOMPARE(titles(f.service->items()), QStringList{QStringLiteral("mine")});
    }

    void reminderActionsReachTheStore()
    {
        Fixture f;
        f.store.reminders = QList<StoreReminder>{reminder(QStringLiteral("r1"), QStringLiteral("one")),
                                                 reminder(QStringLiteral("r2"), QStringLiteral("two"))};
        // Long enough for a fetch to land before the removal, even on a busy machine.
        QVERIFY(f.start(true, 1000));
        const TodoItem one = f.service->items().at(0);
        const TodoItem two = f.service->items().at(1);

        // Nothing shows the store's answer until the removal; the fetch
        // is answered after it.
        f.service->complete(one);
        QVERIFY(f.service->items().first().isCompleted);
        // A fetch that still sees the reminder keeps it, under its id, and
        // the pending removal still takes it out.
        QVERIFY(f.fetch());
        // The fetch takes the entry over by its reminder id. With a new id, the pending removal,
        // which still refers to the old entry, would find nothing.
        QCOMPARE(f.service->items().first().id, one.id);
        QTRY_COMPARE_WITH_TIMEOUT(f.service->items().size(), 1, 2000);

        QVERIFY(f.shows(&TodoService::trashChanged, [&] { f.service->deleteItem(two); }));
        QVERIFY(f.service->items().isEmpty());
        QCOMPARE(f.service->trash().first().item, two);

        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->add(QStringLiteral("three")); }));
        // Having an id from the store proves that the to-do was created there and is not merely
        // local.
        QCOMPARE(f.service->items().first().reminderID, std::optional<QString>(QStringLiteral("new-1")));

        // Restoring a reminder that still exists reuses it.
        f.store.existing << QStringLiteral("r2");
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->restore(f.service->trash().first()); }));
        QCOMPARE(f.service->items().first().reminderID, std::optional<QString>(QStringLiteral("r2")));
        QCOMPARE(f.service->items().first().title, QStringLiteral("two"));
        // Still 1, from adding "three": restoring r2 found it in the store and created nothing.
        QCOMPARE(f.store.created, 1);
        // Comparing the whole log also rules out extra calls, such as a second completion or a
        // fetch after a write.
        QCOMPARE(f.store.calls,
                 (QStringList{QStringLiteral("fetch"), QStringLiteral("complete r1"), QStringLiteral("fetch"),
                              QStringLiteral("remove r2"), QStringLiteral("create three"),
                              QStringLiteral("restore r2")}));
    }

    void failedWritesLeaveTheListAsItWas()
    {
        Fixture f;
        f.store.reminders = QList<StoreReminder>{reminder(QStringLiteral("r1"), QStringLiteral("one"))};
        QVERIFY(f.start());
        const TodoItem one = f.service->items().first();
        f.store.writeResult = StoreWrite::Failed;

        // The entry is ticked at once and unticked by the answer.
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->complete(one); }));
        // Three times the delay, so that a removal still scheduled after the failed write would
        // have happened by now.
        QTest::qWait(kDelayMs * 3);
        QCOMPARE(f.service->items().size(), 1);
        QVERIFY(!f.service->items().first().isCompleted);

        {
            // The list does not change: the warning shows the answer.
            LogCapture log("brimlet.Services");
            // With the write failed, the entry must stay listed and must not reach the trash, or
            // it would exist in both places.
            f.service->deleteItem(one);
            QVERIFY(QTest::qWaitFor([&] { return log.count(QStringLiteral("removing the task")) == 1; }, 2000));
        }
        QCOMPARE(f.service->items().size(), 1);
        QVERIFY(f.service->trash().isEmpty());

        // A reminder gone from the store is no failure.
        f.store.writeResult = StoreWrite::NotFound;
        // The goal of the deletion is already met, so the entry leaves the list and goes to the
        // trash as usual. The restore further down relies on finding it there.
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->deleteItem(one); }));
        QVERIFY(f.service->items().isEmpty());

        // A failed create keeps the to-do, as a local one.
        f.store.createFails = true;
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->add(QStringLiteral("kept")); }));
        QCOMPARE(f.service->items().first().title, QStringLiteral("kept"));
        QVERIFY(!f.service->items().first().reminderID);
        QVERIFY(f.shows(&TodoService::itemsChanged, [&] { f.service->restore(f.service->trash().first()); }));
        QCOMPARE(f.service->items().first().title, QStringLiteral("one"));
        // createFails also applies to the restore, because r1 is not in `existing`. The entry
        // comes back as a local one and drops its old reminder id, which no longer leads anywhere.
        QVERIFY(!f.service->items().first().reminderID);
    }

    void withoutAccessEverythingStaysLocal()
    {
        Fixture f;
        f.store.reminders = QList<StoreReminder>{reminder(QStringLiteral("r1"), QStringLiteral("one"))};
        TodoItem backed = local(QStringLiteral("backed"));
        // An entry saved with a reminder id in an earlier session with access. Without access the
        // id must survive deletion and restoring, so that the link still holds once access is
        // given.
        backed.reminderID = QStringLiteral("r9");
        f.settings.setData(QStringLiteral("todo_local_v1"), TodoService::encodeItems({backed}));
        QVERIFY(f.start(false));
        QVERIFY(!f.service->isAuthorized());
        f.service->fetchReminders();
        f.service->add(QStringLiteral("two"));
        f.service->deleteItem(backed);
        f.service->restore(f.service->trash().first());
        // A restored entry goes to the front, ahead of "two". The store's own "one" must not
        // appear.
        QCOMPARE(titles(f.service->items()), (QStringList{QStringLiteral("backed"), QStringLiteral("two")}));
        QCOMPARE(f.service->items().first().reminderID, std::optional<QString>(QStringLiteral("r9")));
        QVERIFY(f.store.calls.isEmpty());
    }

    // A count of -1 stands for text that is refused. One bad member refuses the whole list, not
    // just its entry. A null reminder id or due date counts as absent, but isCompleted must be
    // there, and the id must come without braces.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
        QTest::newRow("local") << "[{" + id + ",\"title\":\"a\",\"isCompleted\":false}]" << 1;
        QTest::newRow("null reminder") << "[{" + id
                + ",\"title\":\"a\",\"isCompleted\":false,\"reminderID\":null,"
                  "\"dueDate\":null}]" << 1;
        QTest::newRow("full") << "[{" + id
                + ",\"title\":\"a\",\"isCompleted\":true,\"reminderID\":\"x\","
                  "\"dueDate\":796381200.5}]"
                              << 1;
        QTest::newRow("lower-case id") << QByteArray(
            "[{\"id\":\"6f9619ff-8b86-d011-b42d-00c04fc964ff\",\"title\":\"a\","
            "\"isCompleted\":false}]") << 1;
        QTest::newRow("braced id") << QByteArray("[{\"id\":\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\",\"title\":\"a\","
                                                 "\"isCompleted\":false}]")
                                   << -1;
        QTest::newRow("no isCompleted") << "[{" + id + ",\"title\":\"a\"}]" << -1;
        QTest::newRow("text dueDate") << "[{" + id + ",\"title\":\"a\",\"isCompleted\":false,\"dueDate\":\"x\"}]" << -1;
        QTest::newRow("not an array") << QByteArray("{}") << -1;
    }
    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const auto items = TodoService::decodeItems(json);
        QCOMPARE(items ? int(items->size()) : -1, count);
        if (items) {
            // Encoding and decoding again must lose nothing, and absent values are left out of the
            // text rather than written as null.
            QCOMPARE(TodoService::decodeItems(TodoService::encodeItems(*items)), items);
            QVERIFY(!TodoService::encodeItems(*items).contains("null"));
        }
        SettingsStore settings;
        settings.setData(QStringLiteral("todo_local_v1"), json);
        TodoService service(settings, nullptr, Clock::system());
        // Stored text that cannot be read leaves the service with an empty list rather than
        // stopping it, hence qMax() for the rows with -1.
        QCOMPARE(int(service.items().size()), qMax(count, 0));
    }

    void encodingIsTheStoredForm()
    {
        TodoItem item;
        item.id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
        item.title = QStringLiteral("a");
        item.dueDate = StoredJson::fromReferenceSeconds(796381200.5);
        const QJsonObject o = item.toJson();
        // The id is written in upper case and without braces, though it was read from lower case.
        QCOMPARE(o.value(QStringLiteral("id")).toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        // The half second checks that dates are stored as fractional numbers and not cut to whole
        // seconds.
        QCOMPARE(o.value(QStringLiteral("dueDate")).toDouble(), 796381200.5);
        QVERIFY(!o.contains(QStringLiteral("reminderID")));
        const QJsonObject t = TrashedItem{item, StoredJson::fromReferenceSeconds(10)}.toJson();
        QCOMPARE(t.value(QStringLiteral("deletedDate")).toDouble(), 10.0);
        QVERIFY(!t.contains(QStringLiteral("iCalendar")));

        // The deleted reminder's text is an optional member: older trash
        // still loads, and it survives a round trip.
        const TrashedItem kept{item, StoredJson::fromReferenceSeconds(10), QStringLiteral("BEGIN:VCALENDAR\r\n")};
        QCOMPARE(TrashedItem::fromJson(kept.toJson()), std::optional<TrashedItem>(kept));
        QCOMPARE(TrashedItem::fromJson(t),
                 std::optional<TrashedItem>(TrashedItem{item, StoredJson::fromReferenceSeconds(10)}));
        QJsonObject wrong = kept.toJson();
        // A number where text is expected refuses the entire entry, unlike a missing member, which
        // is accepted.
        wrong.insert(QStringLiteral("iCalendar"), 3);
        QVERIFY(!TrashedItem::fromJson(wrong));
    }

    void endToEndOverVdir()
    {
        ::umask(022);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("tasks"));
        QVERIFY(writeFile(list + QStringLiteral("/a.ics"), todo("a", "Buy milk", "DUE:20260330T080000Z\n")));
        QVERIFY(writeFile(list + QStringLiteral("/b.ics"),
                          todo("b", "Call Bob",
                               "DESCRIPTION:About the move\nLOCATION:Office\nPRIORITY:1\n"
                               "X-SYNC-TAG:kept\n")));
        // Gives the file mode 0640, which matches neither the 0600 of new task files nor the 0644
        // usual under umask 022. The check after the rewrite thus proves that the mode was carried
        // over.
        QVERIFY(QFile::setPermissions(list + QStringLiteral("/a.ics"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        SettingsStore settings;
        ManualClock clock(kNow);
        VdirEventStore store(dir.path());
        TodoService service(settings, &store, clock, nullptr, TodoTiming{60'000, kDelayMs});
        // The first change of the list is the first fetch's answer.
        QSignalSpy changed(&service, &TodoService::itemsChanged);
        QVERIFY(changed.wait(5000));
        // "Buy milk" has a due date and so comes before the undated "Call Bob".
        QCOMPARE(titles(service.items()), (QStringList{QStringLiteral("Buy milk"), QStringLiteral("Call Bob")}));

        // Ticked at once; the entry leaves once the file is written.
        changed.clear();
        service.complete(service.items().first());
        // The tick is announced before this wait begins, so what is caught here is a later change,
        // after the store's answer.
        QVERIFY(changed.wait(5000));
        QTRY_COMPARE_WITH_TIMEOUT(service.items().size(), 1, 2000);
        QVERIFY(readFile(list + QStringLiteral("/a.ics")).contains("STATUS:COMPLETED"));
        // A rewritten file keeps its mode.
        QCOMPARE(modeOf(list + QStringLiteral("/a.ics")), 0640);

        QSignalSpy trashed(&service, &TodoService::trashChanged);
        service.deleteItem(service.items().first());
        QVERIFY(trashed.wait(5000));
        QVERIFY(!QFile::exists(list + QStringLiteral("/b.ics")));

        changed.clear();
        service.add(QStringLiteral("New one"));
        QVERIFY(changed.wait(5000));
        const auto id = service.items().first().reminderID;
        QVERIFY(id);
        // New tasks go to the "reminders" folder and not to the existing "tasks" list, in a file
        // named after the id the store returned.
        const QString created = dir.filePath(QStringLiteral("reminders/") + *id + QStringLiteral(".ics"));
        QVERIFY(QFile::exists(created));
        // New task files are the user's alone, whatever the umask.
        QCOMPARE(modeOf(created), 0600);
        // b.ics is already deleted from the disk, so the restore below depends on this saved text.
        QVERIFY(settings.data(service.trashKey)->contains("About the move"));

        service.restore(service.trash().first());
        QVERIFY(changed.wait(5000));
        changed.clear();
        // Fetches again, so that the list compared next reflects the files on disk and not just
        // what the service remembered.
        service.tick();
        QVERIFY(changed.wait(5000));
        QStringList listed = titles(service.items());
        // Neither task has a due date, so their order follows the store's listing; sorting keeps
        // that out of the test.
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("Call Bob"), QStringLiteral("New one")}));

        // The restored task is the deleted one: same UID, every property.
        const auto back = std::find_if(service.items().begin(), service.items().end(),
                                       [](const TodoItem &i) { return i.title == QStringLiteral("Call Bob"); });
        QCOMPARE(back->reminderID, std::optional<QString>(QStringLiteral("b")));
        const QStringList files = QDir(dir.filePath(QStringLiteral("reminders"))).entryList({QStringLiteral("*.ics")});
        // The added task and the restored one: the latter is written to "reminders" too, although
        // it was deleted from "tasks".
        QCOMPARE(files.size(), 2);
        QByteArray restored;
        for (const QString &name : files) {
            const QString path = dir.filePath(QStringLiteral("reminders/") + name);
            QCOMPARE(modeOf(path), 0600);
            if (readFile(path).contains("UID:b"))
                restored = readFile(path);
        }
        for (const char *kept :
             {"SUMMARY:Call Bob", "DESCRIPTION:About the move", "LOCATION:Office", "PRIORITY:1", "X-SYNC-TAG:kept"})
            QVERIFY2(restored.contains(kept), kept);
    }
};

QTEST_GUILESS_MAIN(TestTodoService)
#include "tst_todoservice.moc"
