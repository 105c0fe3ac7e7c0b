// The rules behind the calendar, todo, Bluetooth and drop-actions zones,
// over real services on test backends.
#include "BluetoothWidgetModel.h"
#include "CalendarWidgetModel.h"
#include "DropActionsWidgetModel.h"
#include "TodoWidgetModel.h"
#include "ZoneFixtures.h"

#include "Symbols.h"

#include <QLocale>
#include <QTest>

using namespace ZoneFixtures;

namespace {
// A list model's rows as maps of their roles.
QVariantList rowsOf(const ValueListModelBase &model)
{
    // The list is a copy taken now, so a test can keep checking it after the model has changed.
    QVariantList rows;
    for (int i = 0; i < model.count(); ++i)
        rows << model.get(i);
    return rows;
}

// A row without a "title" role gives an empty string instead of being skipped, so the result has
// one entry per row and a missing title shows up in a comparison.
QStringList titlesOf(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("title")).toString();
    return out;
}

QStringList titlesOf(const ValueListModelBase &model)
{
    return titlesOf(rowsOf(model));
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot named X_data fills the
// table that X is then run over, once per row. Tests share no fixture: each builds its own service
// first and its model second, so the model is destroyed before the service it points to.
class TestZoneModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The expected texts include a 12-hour time such as "11:05 AM",
    // which would otherwise depend on the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void calendarFace_data();
    void calendarFace();
    void calendarCountText_data();
    void calendarCountText();
    void calendarMinuteTickRefreshes();

    void todoRows_data();
    void todoRows();
    void todoTrash_data();
    void todoTrash();
    void todoFaces();
    void todoSubmit_data();
    void todoSubmit();
    void todoActionsReachTheService();

    void bluetoothSymbols_data();
    void bluetoothSymbols();
    void bluetoothRows();

    void dropColumns_data();
    void dropColumns();
    void dropTiles();
};

// Covers the choice of face: missing access wins over existing events, a running event wins over a
// coming one, and no event at all gives the empty notice. The face travels as an int, so the test
// casts the model's value before comparing.
void TestZoneModels::calendarFace_data()
{
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("face");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("detail");
    const int hint = CalendarWidgetModel::AccessHint, block = CalendarWidgetModel::EventBlock,
              empty = CalendarWidgetModel::EmptyNotice;
    QTest::newRow("no access with events") << false << true << true << hint << QString() << QString() << QString();
    // The current event runs from 10 minutes ago to 50 minutes ahead, hence "Ends 50m". The coming
    // event must leave no trace in the texts.
    QTest::newRow("current and next: only the current, live")
        << true << true << true << block << QStringLiteral("Standup") << QStringLiteral("LIVE")
        << QStringLiteral("Ends 50m");
    // The event starts in 125 minutes, which is 2h 5m. With a start shown as 11:05 AM the
    // fixture's clock stands at 9:00 AM, so the end at 170 minutes reads 11:50 AM.
    QTest::newRow("next only") << true << false << true << block << QStringLiteral("Review")
                               << QStringLiteral("In 2h 5m") << QStringLiteral("11:05 AM \u2013 11:50 AM");
    QTest::newRow("nothing") << true << false << false << empty << QString() << QString() << QString();
}

void TestZoneModels::calendarFace()
{
    QFETCH(bool, granted);
    QFETCH(bool, current);
    QFETCH(bool, next);
    QFETCH(int, face);
    Calendar c;
    // Events are given in minutes relative to the fixture's clock, start and then end. They go in
    // before start(), and the checks follow without a wait, so the service must hold them once
    // start() returns.
    if (current)
        QVERIFY(c.event("standup", "Standup", -10, 50));
    if (next)
        QVERIFY(c.event("review", "Review", 125, 170));
    QVERIFY(c.start(granted));
    CalendarWidgetModel model;
    // The model has to count from the same clock as the events; with the system time the expected
    // texts would not hold.
    model.setClock(&c.clock);
    model.setService(c.service.get());
    QCOMPARE(int(model.face()), face);
    QTEST(model.title(), "title");
    QTEST(model.headerText(), "header");
    QTEST(model.detailText(), "detail");
    // Both conditions are needed: in the "no access with events" row an event is running, yet the
    // model must not be live.
    QCOMPARE(model.live(), granted && current);
    // The fixture's events are added without a colour, and the block is expected to show them in
    // the system blue.
    if (face == CalendarWidgetModel::EventBlock)
        QCOMPARE(model.eventColor(), CalendarEventInfo::systemBlue());
}

// The count includes the event already on show, so the text is the count minus one: 5 gives "+4".
// Zero and one leave nothing further to announce and give an empty text, not "+0".
void TestZoneModels::calendarCountText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << QString();
    QTest::newRow("2") << 2 << QStringLiteral("+1");
    QTest::newRow("5") << 5 << QStringLiteral("+4");
}

void TestZoneModels::calendarCountText()
{
    QFETCH(int, count);
    QTEST(CalendarWidgetModel::countText(count), "text");
}

void TestZoneModels::calendarMinuteTickRefreshes()
{
    Calendar c;
    QVERIFY(c.event("a", "A", 30, 40));
    QVERIFY(c.event("b", "B", 60, 70));
    QVERIFY(c.start());
    // The spy is created after start() and before the model, so it misses the signals of the
    // start-up but catches a refresh caused by attaching the model.
    QSignalSpy refreshed(c.service.get(), &CalendarService::todayCountChanged);
    CalendarWidgetModel model;
    model.setClock(&c.clock);
    model.setService(c.service.get());
    QCOMPARE(model.tickIntervalMs(), 60'000);
    // Two events are left today, one on show and one counted.
    QCOMPARE(model.countText(), QStringLiteral("+1"));
    QCOMPARE(model.headerText(), QStringLiteral("In 30m"));
    // Showing the widget asks nothing of the service.
    QTest::qWait(50);
    // The wait above gives a queued or delayed signal time to arrive; checking at once could pass
    // too early.
    QCOMPARE(refreshed.size(), 0);

    // The event has started by the next tick; the texts follow the clock
    // and the service's refresh.
    c.clock.advanceMs(35 * 60'000);
    QSignalSpy changed(&model, &CalendarWidgetModel::changed);
    model.minuteTick();
    QVERIFY(model.tick());
    // The model's own signal must have come by the time minuteTick() returns, whereas the
    // service's refresh is waited for below.
    QVERIFY(changed.size() >= 1);
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(refreshed.size(), 1);
    QVERIFY(model.live());
    // The clock has moved 35 minutes and the first event runs from minute 30 to 40, so 5 minutes
    // remain. It still counts while it runs, which keeps the count text at "+1".
    QCOMPARE(model.detailText(), QStringLiteral("Ends 5m"));
    QCOMPARE(model.countText(), QStringLiteral("+1"));

    // The timer drives the same step.
    model.setTickIntervalMs(20);
    QVERIFY(refreshed.wait(5000));
    // With a 20 ms interval the flag can change again between two polls, so its false state may be
    // missed. A third refresh is accepted as equal proof that the timer keeps running.
    QTRY_VERIFY(!model.tick() || refreshed.size() >= 3);
}

// At most three rows are shown and the rest is summed up: 10 open entries give T1 to T3 and 10 - 3
// = 7 more. With exactly three the text stays empty.
void TestZoneModels::todoRows_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("more");
    QTest::newRow("none open") << 0 << QStringList() << QString();
    QTest::newRow("3 open") << 3 << QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}
                            << QString();
    QTest::newRow("4 open") << 4 << QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}
                            << QStringLiteral("+1 more");
    QTest::newRow("10 open") << 10 << QStringList{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}
                             << QStringLiteral("+7 more");
}

void TestZoneModels::todoRows()
{
    QFETCH(int, open);
    Todo t;
    // Completed entries are mixed in: they count neither as rows nor in N.
    QList<TodoItem> items{todoItem(QStringLiteral("Done 0"), true)};
    // A completed entry leads the list and one follows each open entry. Cutting to three before
    // filtering would therefore fail: with 4 open, the first three entries are Done 0, T1 and Done
    // 1.
    for (int i = 1; i <= open; ++i) {
        items.append(todoItem(QStringLiteral("T%1").arg(i)));
        items.append(todoItem(QStringLiteral("Done %1").arg(i), true));
    }
    t.seed(items);
    QVERIFY(t.start());
    TodoWidgetModel model;
    model.setService(t.service.get());
    QTEST(titlesOf(model.rows()), "rows");
    QTEST(model.moreText(), "more");
    // Even with nothing open the list holds one completed entry, so AllDone must depend on the
    // open entries and not on an empty list.
    QCOMPARE(model.face(), open ? TodoWidgetModel::TodoList : TodoWidgetModel::AllDone);
}

// The trash has the same limit of three rows, so 5 entries leave "+2 more". The button depends
// only on whether there is anything in the trash.
void TestZoneModels::todoTrash_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("more");
    QTest::newRow("empty") << 0 << false << 0 << QString();
    QTest::newRow("3") << 3 << true << 3 << QString();
    QTest::newRow("5") << 5 << true << 3 << QStringLiteral("+2 more");
}

void TestZoneModels::todoTrash()
{
    QFETCH(int, count);
    Todo t;
    t.seed({}, trashOf(count));
    QVERIFY(t.start());
    TodoWidgetModel model;
    model.setService(t.service.get());
    QTEST(model.hasTrash(), "button");
    QTEST(model.trashRows().count(), "rows");
    QTEST(model.trashMoreText(), "more");
    // The widget keeps the service's order, starting from its first entry. The guard is needed
    // because first() must not be called on an empty list.
    if (count)
        QCOMPARE(titlesOf(model.trashRows()).first(), t.service->trash().first().item.title);
}

// One model is walked through its faces, and each step starts from the state the previous one
// left, so the steps cannot be reordered. The add row covers the trash list, which in turn covers
// the access hint.
void TestZoneModels::todoFaces()
{
    // Without access: the hint, although the local list has entries; the
    // header buttons still work and an added to-do reaches the service.
    Todo t;
    // Exactly one trashed entry, so that the single restore further down empties the trash.
    t.seed({todoItem(QStringLiteral("Local"))}, trashOf(1));
    QVERIFY(t.start(false));
    TodoWidgetModel model;
    model.setService(t.service.get());
    QCOMPARE(model.face(), TodoWidgetModel::AccessHint);
    model.toggleTrash();
    QCOMPARE(model.face(), TodoWidgetModel::TrashList);
    // The add row hides the open trash list; closing it brings it back.
    model.toggleAdd();
    QCOMPARE(model.face(), TodoWidgetModel::AddRow);
    model.setNewTitle(QStringLiteral("Typed"));
    // Closing the row without submitting drops the typed title, so it does not reappear at the
    // next opening.
    model.toggleAdd();
    QCOMPARE(model.newTitle(), QString());
    QCOMPARE(model.face(), TodoWidgetModel::TrashList);
    // Opening clears what was left, too.
    model.toggleAdd();
    model.setNewTitle(QStringLiteral("Milk"));
    model.submit();
    // A successful submit closes the add row by itself, and the trash list, still open underneath,
    // shows again.
    QCOMPARE(model.face(), TodoWidgetModel::TrashList);
    QVERIFY(std::any_of(t.service->items().cbegin(), t.service->items().cend(),
                        [](const TodoItem &i) { return i.title == QStringLiteral("Milk"); }));

    // Restoring the last trashed entry closes the trash list with its
    // button, back to the face the other tests choose.
    QSignalSpy trashFlag(&model, &TodoWidgetModel::showingTrashChanged);
    // Created only now, so the earlier toggle is not counted and the automatic closing must signal
    // exactly once.
    model.restore(0);
    QTRY_VERIFY(!model.hasTrash());
    QVERIFY(!model.showingTrash());
    QCOMPARE(trashFlag.size(), 1);
    QCOMPARE(model.face(), TodoWidgetModel::AccessHint);

    // A null service: an inert hint.
    TodoWidgetModel bare;
    // Without a service the calls below must do nothing, and the row list must still be usable and
    // empty.
    QCOMPARE(bare.face(), TodoWidgetModel::AccessHint);
    bare.complete(0);
    bare.restore(0);
    QCOMPARE(bare.rows().count(), 0);
}

// Tells blank titles from real ones. Spaces, no-break spaces and tabs are blank, but a line break
// is not, so a check built on QString::trimmed() would fail the last row because it strips line
// breaks too.
void TestZoneModels::todoSubmit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("adds");
    QTest::newRow("spaces") << QStringLiteral("   ") << false;
    QTest::newRow("no-break space and tab") << QStringLiteral("\u00a0\t") << false;
    QTest::newRow("padded") << QStringLiteral("  buy milk ") << true;
    QTest::newRow("line break is not blank") << QStringLiteral("\n") << true;
}

void TestZoneModels::todoSubmit()
{
    QFETCH(QString, typed);
    QFETCH(bool, adds);
    Todo t;
    QVERIFY(t.start(false));
    TodoWidgetModel model;
    model.setService(t.service.get());
    model.toggleAdd();
    QVERIFY(!model.canSubmit());
    model.setNewTitle(typed);
    // Any text enables the button, only spaces too.
    QVERIFY(model.canSubmit());
    // The button and the submit follow different rules: the button needs only some text, while
    // submit() itself turns blank titles away. This spy shows whether the service was reached.
    QSignalSpy items(t.service.get(), &TodoService::itemsChanged);
    model.submit();
    if (adds) {
        QCOMPARE(items.size(), 1);
        QCOMPARE(model.newTitle(), QString());
        QVERIFY(!model.showingAdd());
    } else {
        QCOMPARE(items.size(), 0);
        // A rejected title stays in the open row, so the user can go on editing it.
        QCOMPARE(model.newTitle(), typed);
        QVERIFY(model.showingAdd());
        QCOMPARE(model.face(), TodoWidgetModel::AddRow);
    }
}

// The indexes given to the model are positions in the shown rows, or in the trash rows for
// restore(), not positions in the service's list.
void TestZoneModels::todoActionsReachTheService()
{
    Todo t;
    t.seed({todoItem(QStringLiteral("One")), todoItem(QStringLiteral("Two")), todoItem(QStringLiteral("Three"))});
    QVERIFY(t.start());
    TodoWidgetModel model;
    model.setService(t.service.get());
    // Completing marks the entry at once; its row leaves the widget at once.
    model.complete(0);
    QVERIFY(t.service->items().first().isCompleted);
    QCOMPARE(titlesOf(model.rows()), (QStringList{QStringLiteral("Two"), QStringLiteral("Three")}));
    // The completed entry stays in the service's list for a while after its row has gone, so its
    // removal has to be waited for.
    QTRY_COMPARE(t.service->items().size(), 2);
    // The rows are now Two and Three, so row 1 is Three. The trash then holds that entry alone,
    // which also shows that completing One did not put it there.
    model.remove(1);
    QTRY_COMPARE(t.service->trash().size(), 1);
    QCOMPARE(t.service->trash().first().item.title, QStringLiteral("Three"));
    QCOMPARE(titlesOf(model.rows()), QStringList{QStringLiteral("Two")});
    QVERIFY(model.hasTrash());
    model.restore(0);
    QTRY_COMPARE(titlesOf(model.rows()).size(), 2);
    QVERIFY(!model.hasTrash());
    // Out-of-range rows are ignored.
    model.complete(5);
    model.remove(-1);
    QCOMPARE(t.service->items().size(), 2);
}

// Each step starts at its lower bound: 75 and up, 50 to 74, 25 to 49, and everything below. The
// symbol is named after the top of its step, so 50 gives "battery.75" and 0 still gives
// "battery.25".
void TestZoneModels::bluetoothSymbols_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("symbol");
    const std::pair<int, const char *> rows[] = {{100, "battery.100"}, {75, "battery.100"}, {74, "battery.75"},
                                                 {50, "battery.75"},   {49, "battery.50"},  {25, "battery.50"},
                                                 {24, "battery.25"},   {0, "battery.25"},   {15, "battery.25"}};
    for (const auto &[level, symbol] : rows)
        QTest::newRow(QByteArray::number(level).constData()) << level << QString::fromLatin1(symbol);
}

void TestZoneModels::bluetoothSymbols()
{
    QFETCH(int, level);
    QTEST(BluetoothWidgetModel::batterySymbol(level), "symbol");
    // A correct name is not enough: the symbol must also exist in the symbol set.
    QVERIFY(Symbols::has(BluetoothWidgetModel::batterySymbol(level)));
}

void TestZoneModels::bluetoothRows()
{
    const std::pair<BTDeviceType, const char *> kinds[] = {{BTDeviceType::airpods, "airpodspro"},
                                                           {BTDeviceType::headphones, "headphones"},
                                                           {BTDeviceType::mouse, "computermouse.fill"},
                                                           {BTDeviceType::keyboard, "keyboard.fill"},
                                                           {BTDeviceType::trackpad, "trackpad.fill"},
                                                           {BTDeviceType::controller, "gamecontroller.fill"},
                                                           {BTDeviceType::generic, "wave.3.right"}};
    for (const auto &[type, symbol] : kinds) {
        QCOMPARE(BluetoothWidgetModel::kindSymbol(type), QString::fromLatin1(symbol));
        QVERIFY(Symbols::has(QString::fromLatin1(symbol)));
    }

    Bluetooth b;
    QVERIFY(b.start());
    BluetoothWidgetModel model;
    model.setService(b.service.get());
    QVERIFY(model.isEmpty());
    // With no device the text is empty, unlike the drop actions, which say "0 enabled".
    QCOMPARE(model.countText(), QString());
    QCOMPARE(model.rows().count(), 0);

    // Five devices, the last two without a battery level, so that the count goes beyond the rows
    // shown.
    b.source.add(QStringLiteral("00:00:00:00:00:01"), QStringLiteral("AirPods Pro"), 15);
    b.source.add(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("MX Master"), 80);
    b.source.add(QStringLiteral("00:00:00:00:00:03"), QStringLiteral("Speaker"), 55);
    b.source.add(QStringLiteral("00:00:00:00:00:04"), QStringLiteral("Keyboard K380"));
    b.source.add(QStringLiteral("00:00:00:00:00:05"), QStringLiteral("Xbox Controller"));
    QSignalSpy changed(&model, &BluetoothWidgetModel::devicesChanged);
    QVERIFY(b.refresh());
    QVERIFY(changed.size() >= 1);
    // The text counts all devices, although only three get a row.
    QCOMPARE(model.countText(), QStringLiteral("5 connected"));
    const QVariantList rows = rowsOf(model.rows());
    QCOMPARE(rows.size(), 3);
    // The rows are the first three in the service's own order, which need not be the order of
    // adding. That is why the AirPods are looked up by name below.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows.at(i).toMap().value(QStringLiteral("name")).toString(), b.service->devices().at(i).name);
    const auto low = std::find_if(rows.cbegin(), rows.cend(), [](const QVariant &r) {
        return r.toMap().value(QStringLiteral("name")) == QStringLiteral("AirPods Pro");
    });
    // Needed before low is dereferenced; it also demands that the device is among the three rows.
    QVERIFY(low != rows.cend());
    const QVariantMap m = low->toMap();
    // The source was given only an address, a name and a level. At 15 percent the battery falls in
    // the lowest step and its colour is red.
    QCOMPARE(m.value(QStringLiteral("symbol")).toString(), QStringLiteral("airpodspro"));
    QCOMPARE(m.value(QStringLiteral("batteryText")).toString(), QStringLiteral("15%"));
    QCOMPARE(m.value(QStringLiteral("batterySymbol")).toString(), QStringLiteral("battery.25"));
    QCOMPARE(m.value(QStringLiteral("batteryColor")).value<QColor>(), QColor(0xff, 0x3b, 0x30));

    // An unknown level differs from an empty battery: it has no text at all, not "0%".
    BTDevice bare;
    bare.name = QStringLiteral("No level");
    const DeviceRow none = BluetoothWidgetModel::row(bare);
    QVERIFY(!none.hasBattery);
    QCOMPARE(none.batteryText, QString());
}

// A column is at least 28 wide. Two fit from 62 on, which leaves 6 for the gap, since 2 * 28 + 6 =
// 62. In the same way 4 columns need 130 and 5 need 164, so 133.6 gives 4; 8 need 266 and 9 need
// 300, so 269.81 gives 8.
void TestZoneModels::dropColumns_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("default zone") << 133.6 << 4;
    QTest::newRow("wide zone") << 269.81 << 8;
    QTest::newRow("exactly two") << 62.0 << 2;
    QTest::newRow("just under two") << 61.9 << 1;
    // The result never drops below one column, even for widths that cannot hold one. NaN needs
    // care because comparisons with it are false and its conversion to an integer is undefined.
    QTest::newRow("below the minimum") << 23.47 << 1;
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1;
}

void TestZoneModels::dropColumns()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(DropActionsWidgetModel::columnsFor(width), columns);
    // Narrower zones cannot keep the minimum and are left out; zero and NaN fail this condition
    // too.
    if (width >= 28)
        QVERIFY(DropActionsWidgetModel::columnWidthFor(width) >= 28);
}

void TestZoneModels::dropTiles()
{
    DropActionsService service;
    DropActionsWidgetModel model;
    // A model without a service already has a usable text.
    QCOMPARE(model.countText(), QStringLiteral("0 enabled"));
    model.setService(&service);
    QSignalSpy changed(&model, &DropActionsWidgetModel::actionsChanged);
    service.settings()->setEnabledActions({});
    // The change must arrive once and without returning to the event loop.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(model.countText(), QStringLiteral("0 enabled"));
    QVERIFY(model.isEmpty());
    QCOMPARE(model.tiles().count(), 0);

    // Zip is listed twice on purpose of the check: duplicates are kept, counted and shown in the
    // order given.
    service.settings()->setEnabledActions({DropActionID::Zip, DropActionID::OpenWith, DropActionID::Zip});
    QCOMPARE(model.countText(), QStringLiteral("3 enabled"));
    const QVariantList tiles = rowsOf(model.tiles());
    QCOMPARE(titlesOf(tiles), (QStringList{QStringLiteral("Zip"), QStringLiteral("Open With"), QStringLiteral("Zip")}));
    const QVariantMap open = tiles.at(1).toMap();
    QCOMPARE(open.value(QStringLiteral("symbol")).toString(), DropActions::icon(DropActionID::OpenWith));
    QCOMPARE(open.value(QStringLiteral("tint")).value<QColor>(), DropActions::tint(DropActionID::OpenWith));
    // Goes over the whole set of actions, so a new action without a known icon fails here, and the
    // message names that icon.
    for (DropActionID id : DropActions::allCases())
        QVERIFY2(Symbols::has(DropActions::icon(id)), qPrintable(DropActions::icon(id)));
}

// Runs on a QCoreApplication, so no display is needed, but tests here must not create widgets or
// pixmaps.
QTEST_GUILESS_MAIN(TestZoneModels)
#include "tst_zonemodels.moc"
