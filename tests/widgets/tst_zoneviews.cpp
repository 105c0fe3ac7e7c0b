// The calendar, todo, Bluetooth and drop-actions zone views, loaded from
// the module offscreen over real services on test backends.
#include "BluetoothWidgetModel.h"
#include "CalendarWidgetModel.h"
#include "DropActionsWidgetModel.h"
#include "SymbolGlyphs.h"
#include "Symbols.h"
#include "TodoWidgetModel.h"
#include "ZoneFixtures.h"
#include "ZoneView.h"

#include <QFontDatabase>
#include <QLocale>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtQml/QQmlExtensionPlugin>

// Static QML plugins have to be referenced somewhere in the program, or the linker may drop them
// and the engine then can't resolve their types.
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)

using namespace ZoneFixtures;

namespace {
// The parameter type does the upcast, so each service goes into the variant as a plain QObject
// pointer. Ownership stays with the caller.
QVariant object(QObject *o)
{
    return QVariant::fromValue<QObject *>(o);
}

// Sends one press and release per character to the window, which passes them to whichever item has
// active focus. Callers must therefore have the field focused first. Plain ASCII text only.
void typeText(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}
} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists, with
// init() before every run. Services and views are locals of each test, and the service is declared
// before the view that points at it, so the view is destroyed first. Only the default locale
// carries over from one test to the next.
class TestZoneViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected times, such as "11:05 AM", are in US English format, so the locale is fixed
    // once before any view is created.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Any warning from our views (binding loops, undefined properties,
    // type errors) fails the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/Widgets/|QML|qml"))); }

    void symbolsRenderAsOneGlyph_data();
    void symbolsRenderAsOneGlyph();
    void nullServices_data();
    void nullServices();

    void calendarFaces();
    void calendarLiveEvent();

    void todoListAndRowActions();
    void todoTrashList();
    void todoAddFieldTakesTyping();

    void bluetoothDevices();
    void dropActionTiles();
};

void TestZoneViews::symbolsRenderAsOneGlyph_data()
{
    QTest::addColumn<QString>("symbol");
    for (const char *name : {"calendar",
                             "calendar.badge.exclamationmark",
                             "trash",
                             "plus",
                             "xmark",
                             "arrow.up.circle.fill",
                             "arrow.uturn.left",
                             "checklist",
                             "checkmark.circle",
                             "circle",
                             "checkmark.circle.fill",
                             "airpodspro",
                             "headphones",
                             "computermouse.fill",
                             "keyboard.fill",
                             "trackpad.fill",
                             "gamecontroller.fill",
                             "wave.3.right",
                             "battery.100",
                             "battery.75",
                             "battery.50",
                             "battery.25",
                             "arrow.down.to.line"})
        QTest::newRow(name) << QString::fromLatin1(name);
    // Icons of the drop actions come from the enum's own list, so an action added there gets a row
    // without a change here. The icon name doubles as the row's tag.
    for (DropActionID id : DropActions::allCases())
        QTest::newRow(qPrintable(DropActions::icon(id))) << DropActions::icon(id);
}

void TestZoneViews::symbolsRenderAsOneGlyph()
{
    QFETCH(QString, symbol);
    QVERIFY(symbolRendersAsOneGlyph(symbol));
}

// Each row names a QML file, the item that must be found in it, and the expected hint text. An
// empty hint means the view is checked for the item alone.
void TestZoneViews::nullServices_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hint");
    QTest::newRow("calendar") << QStringLiteral("CalendarWidgetView.qml") << QStringLiteral("accessHint")
                              << QStringLiteral("Grant Calendar Access");
    QTest::newRow("todo") << QStringLiteral("TodoWidgetView.qml") << QStringLiteral("accessHint")
                          << QStringLiteral("Grant Task List Access");
    QTest::newRow("bluetooth") << QStringLiteral("BluetoothWidgetView.qml") << QStringLiteral("emptyNotice")
                               << QString();
    QTest::newRow("drop actions") << QStringLiteral("DropActionsWidgetView.qml") << QStringLiteral("emptyText")
                                  << QString();
}

// Each view is created with "kind" but no service property, so its bindings have to cope with a
// missing service. Because init() turns matching QML warnings into failures, a binding that reads
// through null fails the test even when the right item appears.
void TestZoneViews::nullServices()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    QFETCH(QString, hint);
    ZoneView v(file, {{QStringLiteral("kind"), QStringLiteral("x")}});
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    QVERIFY(v.item(shown.toLatin1().constData()));
    if (!hint.isEmpty())
        QCOMPARE(v.text("hintText"), hint);
}

// Three faces, each in its own scope so that one view and its service are gone before the next are
// built: no access, no events, and one upcoming event.
void TestZoneViews::calendarFaces()
{
    {
        Calendar c;
        // This event spans the current fixture time, from 5 minutes ago to 30 minutes ahead. It
        // would be the one to show, so the empty eventBlock list below proves that missing access
        // hides it.
        QVERIFY(c.event("e", "Hidden", -5, 30));
        QVERIFY(c.start(false));
        ZoneView v(QStringLiteral("CalendarWidgetView.qml"), {{QStringLiteral("cal"), object(c.service.get())}});
        QVERIFY2(v.ok(), qPrintable(v.errors()));
        QCOMPARE(v.text("hintText"), QStringLiteral("Grant Calendar Access"));
        QVERIFY(v.visibleItems("eventBlock").isEmpty());
        v.snapshot(QStringLiteral("calendar-access-hint"));
    }
    {
        Calendar c;
        QVERIFY(c.start());
        ZoneView v(QStringLiteral("CalendarWidgetView.qml"), {{QStringLiteral("cal"), object(c.service.get())}});
        QVERIFY(v.ok());
        QVERIFY(v.item("emptyNotice"));
        v.snapshot(QStringLiteral("calendar-empty"));
    }
    {
        // Upcoming, with a title too long for the zone.
        Calendar c;
        // Offsets are minutes from the fixture's clock. 125 minutes gives "In 2h 5m", and with the
        // clock at 9:00 AM the event runs from 11:05 (125) to 11:50 (170).
        QVERIFY(c.event("r", "Quarterly review of the <b>whole</b> roadmap", 125, 170));
        QVERIFY(c.start());
        ZoneView v(QStringLiteral("CalendarWidgetView.qml"), {{QStringLiteral("cal"), object(c.service.get())}});
        QVERIFY(v.ok());
        // The view creates its model, so the fixture's clock can only be handed over once the view
        // is loaded, and before the relative times are compared.
        v.model<CalendarWidgetModel>()->setClock(&c.clock);
        QCOMPARE(v.text("headerText"), QStringLiteral("In 2h 5m"));
        QCOMPARE(v.text("detailText"), QStringLiteral("11:05 AM \u2013 11:50 AM"));
        QQuickItem *title = v.item("titleText");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Quarterly review of the <b>whole</b> roadmap"));
        // Truncated together with a line count of 1 shows that the long title is elided and not
        // wrapped onto a second line.
        QVERIFY(title->property("truncated").toBool());
        QCOMPARE(title->property("lineCount").toInt(), 1);
        QVERIFY(v.visibleItems("liveRing").isEmpty());
        QVERIFY(v.visibleItems("countText").isEmpty());
        v.snapshot(QStringLiteral("calendar-upcoming"));
    }
}

// One event is running (10 minutes in, 50 to go) and two come later, so the face shows the running
// one and counts the others as "+2".
void TestZoneViews::calendarLiveEvent()
{
    Calendar c;
    QVERIFY(c.event("s", "Standup", -10, 50));
    QVERIFY(c.event("n", "Next", 90, 100));
    QVERIFY(c.event("m", "Later", 120, 130));
    QVERIFY(c.start());
    ZoneView v(QStringLiteral("CalendarWidgetView.qml"), {{QStringLiteral("cal"), object(c.service.get())}});
    QVERIFY(v.ok());
    auto *model = v.model<CalendarWidgetModel>();
    QVERIFY(model);
    model->setClock(&c.clock);
    QCOMPARE(v.text("titleText"), QStringLiteral("Standup"));
    QCOMPARE(v.text("headerText"), QStringLiteral("LIVE"));
    QCOMPARE(v.text("detailText"), QStringLiteral("Ends 50m"));
    QCOMPARE(v.text("countText"), QStringLiteral("+2"));
    QVERIFY(v.item("liveRing"));
    v.snapshot(QStringLiteral("calendar-live"));

    // The minute tick re-reads the service and the time.
    QSignalSpy refreshed(c.service.get(), &CalendarService::todayCountChanged);
    c.clock.advanceMs(20 * 60'000);
    // Called directly so the test needn't wait for a real minute. 50 minutes left minus the 20
    // just advanced gives "Ends 30m", which must be there as soon as the call returns.
    model->minuteTick();
    QCOMPARE(v.text("detailText"), QStringLiteral("Ends 30m"));
    // wait() counts only signals that arrive while it is waiting, so this passes when the service
    // reports after minuteTick() has returned, within five seconds.
    QVERIFY(refreshed.wait(5000));
}

// Five to-dos are seeded and one is already done, which leaves four open: three rows and "+1
// more".
void TestZoneViews::todoListAndRowActions()
{
    Todo t;
    t.seed({todoItem(QStringLiteral("Buy <i>milk</i>")), todoItem(QStringLiteral("Done"), true),
            todoItem(QStringLiteral("Call Bob")), todoItem(QStringLiteral("Write report")),
            todoItem(QStringLiteral("Water plants"))});
    QVERIFY(t.start());
    ZoneView v(QStringLiteral("TodoWidgetView.qml"), {{QStringLiteral("todo"), object(t.service.get())}});
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    QTRY_COMPARE(v.visibleItems("todoRow").size(), 3);
    QCOMPARE(v.text("moreText"), QStringLiteral("+1 more"));
    QVERIFY(v.visibleItems("trashButton").isEmpty());
    const QList<QQuickItem *> titles = v.visibleItems("rowTitle");
    QCOMPARE(titles.first()->property("text").toString(), QStringLiteral("Buy <i>milk</i>"));
    // Plain text format makes the tags in the title show as typed instead of turning the word
    // italic.
    QCOMPARE(titles.first()->property("textFormat").toInt(), int(Qt::PlainText));
    // No delete button until the pointer is over the row.
    QVERIFY(v.visibleItems("deleteButton").isEmpty());
    v.snapshot(QStringLiteral("todo-list"));

    // A click on the first circle completes that to-do through the service.
    v.click(v.visibleItems("checkButton").first());
    // Compared without a retry: the click must have reached the service by the time it returns.
    // The row count stays at 3 because the fourth open to-do moves up, and nothing is left over
    // for the "more" label.
    QVERIFY(t.service->items().first().isCompleted);
    QTRY_COMPARE(v.visibleItems("todoRow").size(), 3);
    QTRY_VERIFY(v.visibleItems("moreText").isEmpty());

    // Hovering a row fades its delete button in; a click trashes the to-do.
    QQuickItem *row = v.visibleItems("todoRow").first();
    v.hover(row);
    QQuickItem *del = nullptr;
    // The macro evaluates the expression repeatedly, so del ends up holding the button from the
    // attempt that succeeded. The wait for full opacity then lets the fade finish before the
    // snapshot and the click.
    QTRY_VERIFY((del = v.item("deleteButton")) != nullptr);
    QTRY_COMPARE(del->opacity(), 1.0);
    v.snapshot(QStringLiteral("todo-row-hovered"));
    v.click(del);
    QTRY_COMPARE(t.service->trash().size(), 1);
    // "Buy milk" was completed and "Done" was done from the start, so "Call Bob" is the first row
    // by now.
    QCOMPARE(t.service->trash().first().item.title, QStringLiteral("Call Bob"));
    QTRY_VERIFY(v.item("trashButton"));
}

// Starts with no to-dos and five trashed ones, then restores them one by one. The first restore
// leaves 4 in the trash, shown as three rows and "+1 more".
void TestZoneViews::todoTrashList()
{
    Todo t;
    t.seed({}, trashOf(5));
    QVERIFY(t.start());
    ZoneView v(QStringLiteral("TodoWidgetView.qml"), {{QStringLiteral("todo"), object(t.service.get())}});
    QVERIFY(v.ok());
    QVERIFY(v.item("allDone"));
    v.click(v.item("trashButton"));
    QVERIFY(v.item("trashList"));
    QTRY_COMPARE(v.visibleItems("trashRow").size(), 3);
    QCOMPARE(v.text("trashMoreText"), QStringLiteral("+2 more"));
    v.snapshot(QStringLiteral("todo-trash"));
    v.click(v.visibleItems("restoreButton").first());
    QTRY_COMPARE(t.service->trash().size(), 4);
    QTRY_COMPARE(t.service->items().size(), 1);
    QCOMPARE(t.service->items().first().title, QStringLiteral("Gone 1"));
    QTRY_COMPARE(v.text("trashMoreText"), QStringLiteral("+1 more"));

    // Emptying the trash takes the widget back to the to-do list.
    for (int left = 4; left > 0; --left) {
        // Waits for the rows to catch up with the service before clicking, so the click lands on a
        // current button. For left = 4, 3, 2, 1 the expected rows are 3, 3, 2, 1.
        QTRY_COMPARE(v.visibleItems("restoreButton").size(), std::min(left, 3));
        v.click(v.visibleItems("restoreButton").first());
        QTRY_COMPARE(t.service->trash().size(), left - 1);
    }
    QTRY_VERIFY(v.item("todoList"));
    QVERIFY(v.visibleItems("trashList").isEmpty());
    QVERIFY(v.visibleItems("trashButton").isEmpty());
    // All five are back on the to-do list, which shows at most three rows.
    QTRY_COMPARE(v.visibleItems("todoRow").size(), 3);
}

// Started without access, so the hint is what the add row replaces and what returns once the row
// closes. The test follows the window's focus flag through opening, losing focus, clicking back
// and submitting.
void TestZoneViews::todoAddFieldTakesTyping()
{
    Todo t;
    QVERIFY(t.start(false));
    ZoneView v(QStringLiteral("TodoWidgetView.qml"), {{QStringLiteral("todo"), object(t.service.get())}});
    QVERIFY(v.ok());
    // As the overlay window: it refuses focus until the field asks.
    v.view.setFlag(Qt::WindowDoesNotAcceptFocus, true);
    QVERIFY(v.item("accessHint"));
    v.click(v.item("addButton"));
    QQuickItem *field = v.item("addField");
    QVERIFY(field);
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("New task\u2026"));
    auto *grant = field->findChild<QObject *>(QStringLiteral("focusGrant"));
    QVERIFY(grant);
    // Ready for typing as "+" opens it, without a second click.
    QVERIFY(grant->property("granted").toBool());
    QVERIFY(!v.view.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Active focus also needs the window to become active, which the platform reports later, hence
    // the retry here but not for the flag above.
    QTRY_VERIFY(field->hasActiveFocus());

    // Only spaces: the submit button is green and enabled, Return adds nothing.
    typeText(&v.view, "   ");
    QCOMPARE(v.model<TodoWidgetModel>()->newTitle(), QStringLiteral("   "));
    QVERIFY(v.model<TodoWidgetModel>()->canSubmit());
    QTest::keyClick(&v.view, Qt::Key_Return);
    QVERIFY(t.service->items().isEmpty());
    // The row stays open after the rejected Return, and its three spaces are still there for the
    // steps below.
    QVERIFY(v.item("addRow"));
    v.snapshot(QStringLiteral("todo-add-row"));

    // Focus moving to another window gives the flag back; the next click
    // into the field asks again.
    QWindow other;
    other.resize(10, 10);
    other.show();
    other.requestActivate();
    // Waits for the focus loss first, because the grant and the flag are checked right after it
    // without a retry.
    QTRY_VERIFY(!field->hasActiveFocus());
    QVERIFY(!grant->property("granted").toBool());
    QVERIFY(v.view.flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    other.hide();
    v.click(field);
    QVERIFY(grant->property("granted").toBool());
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(v.model<TodoWidgetModel>()->newTitle(), QStringLiteral("   "));
    // The click may have put the cursor anywhere among the spaces. End moves it behind them, so
    // the typed text is appended and the title becomes "   buy milk ".
    QTest::keyClick(&v.view, Qt::Key_End);

    typeText(&v.view, "buy milk ");
    QSignalSpy items(t.service.get(), &TodoService::itemsChanged);
    QTest::keyClick(&v.view, Qt::Key_Return);
    // One Return makes exactly one change, and it is signalled before keyClick() returns.
    QCOMPARE(items.size(), 1);
    // As typed: the service decides what to keep.
    QCOMPARE(t.service->items().first().title, QStringLiteral("   buy milk "));
    QVERIFY(!t.service->items().first().dueDate);
    // The row closes and the window refuses focus again.
    QTRY_VERIFY(v.item("accessHint"));
    QTRY_VERIFY(v.view.flags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Opening again starts with an empty field.
    v.click(v.item("addButton"));
    QCOMPARE(v.item("addField")->property("text").toString(), QString());
}

// Begins with no devices, then adds five while the view is open. Three get a row, and the header
// counts all five.
void TestZoneViews::bluetoothDevices()
{
    Bluetooth b;
    QVERIFY(b.start());
    ZoneView v(QStringLiteral("BluetoothWidgetView.qml"), {{QStringLiteral("bluetooth"), object(b.service.get())}});
    QVERIFY(v.ok());
    QVERIFY(v.item("emptyNotice"));
    QVERIFY(v.visibleItems("countText").isEmpty());
    v.snapshot(QStringLiteral("bluetooth-empty"));

    b.source.add(QStringLiteral("00:00:00:00:00:01"), QStringLiteral("AirPods Pro"), 15);
    b.source.add(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("MX Master 3 <b>office</b> mouse"), 80);
    b.source.add(QStringLiteral("00:00:00:00:00:03"), QStringLiteral("Headphones"));
    b.source.add(QStringLiteral("00:00:00:00:00:04"), QStringLiteral("Keyboard"));
    b.source.add(QStringLiteral("00:00:00:00:00:05"), QStringLiteral("Xbox Controller"));
    QVERIFY(b.refresh());
    QTRY_COMPARE(v.visibleItems("deviceRow").size(), 3);
    QCOMPARE(v.text("countText"), QStringLiteral("5 connected"));
    QVERIFY(v.visibleItems("emptyNotice").isEmpty());
    const QList<QQuickItem *> names = v.visibleItems("deviceName");
    // Rows are compared with the service's own order, not with the order in which the devices were
    // added above.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(names.at(i)->property("text").toString(), b.service->devices().at(i).name);
    // Looked up by its prefix because the service's order decides which row the mouse gets.
    const auto mouse = std::find_if(names.cbegin(), names.cend(), [](QQuickItem *n) {
        return n->property("text").toString().startsWith(QStringLiteral("MX"));
    });
    QVERIFY(mouse != names.cend());
    QVERIFY((*mouse)->property("truncated").toBool());
    // Only the devices with a reading show a battery label.
    const QList<QQuickItem *> labels = v.visibleItems("batteryText");
    // Only two of the five devices have a reading, so two labels also mean that both of them are
    // among the three visible rows.
    QCOMPARE(labels.size(), 2);
    QStringList levels;
    for (QQuickItem *l : labels)
        levels << l->property("text").toString();
    levels.sort();
    QCOMPARE(levels, (QStringList{QStringLiteral("15%"), QStringLiteral("80%")}));
    v.snapshot(QStringLiteral("bluetooth-devices"));
}

// Changes the enabled actions while one view stays open, going from none to three, to all eleven
// and back to three, so the grid has to follow the settings each time.
void TestZoneViews::dropActionTiles()
{
    DropActionsService service;
    service.settings()->setEnabledActions({});
    ZoneView v(QStringLiteral("DropActionsWidgetView.qml"), {{QStringLiteral("drop"), object(&service)}});
    QVERIFY(v.ok());
    QCOMPARE(v.text("countText"), QStringLiteral("0 enabled"));
    QVERIFY(v.item("emptyText"));
    QVERIFY(v.visibleItems("tileGrid").isEmpty());
    v.snapshot(QStringLiteral("drop-actions-none"));

    service.settings()->setEnabledActions({DropActionID::Zip, DropActionID::OpenWith, DropActionID::Trash});
    QTRY_COMPARE(v.visibleItems("tile").size(), 3);
    QCOMPARE(v.text("countText"), QStringLiteral("3 enabled"));
    QStringList titles;
    for (QQuickItem *t : v.visibleItems("tileTitle"))
        titles << t->property("text").toString();
    // Titles are compared unsorted, so the tiles must also appear in this order.
    QCOMPARE(titles, (QStringList{QStringLiteral("Zip"), QStringLiteral("Open With"), QStringLiteral("Trash")}));
    v.snapshot(QStringLiteral("drop-actions-three"));

    // All eleven in the zone's 90 points: the rows that fit, the last
    // place saying how many are left out, nothing outside the zone.
    service.settings()->setEnabledActions(DropActions::allCases());
    QTRY_VERIFY(v.item("moreTile"));
    QCOMPARE(v.item("tileGrid")->property("columns").toInt(), 4);
    const int shown = int(v.visibleItems("tile").size());
    QVERIFY(shown >= 3 && shown < 11);
    // The "+N" tile takes the last place of a full row of four, so shown is 3 or 7. With 7 tiles
    // there are two rows and the label reads "+4"; with 3 there is one row and "+8".
    QCOMPARE((shown + 1) % 4, 0);
    QCOMPARE(v.text("moreText"), QStringLiteral("+%1").arg(11 - shown));
    QQuickItem *grid = v.item("tileGrid");
    // Items report their geometry in their own coordinates. Mapping the grid, header and footer to
    // the root item makes them comparable.
    const QRectF gridRect = grid->mapRectToItem(v.view.rootObject(), grid->boundingRect());
    QVERIFY(v.view.rootObject()->boundingRect().contains(gridRect));
    // Under the header, above the footer.
    QVERIFY(gridRect.top()
            > v.item("countText")->mapRectToItem(v.view.rootObject(), v.item("countText")->boundingRect()).bottom());
    QVERIFY(gridRect.bottom() < v.item("footer")->mapToItem(v.view.rootObject(), QPointF(0, 0)).y());
    v.snapshot(QStringLiteral("drop-actions-all"));

    // Three in one row need no "+N".
    service.settings()->setEnabledActions({DropActionID::Zip, DropActionID::OpenWith, DropActionID::Trash});
    QTRY_COMPARE(v.visibleItems("tile").size(), 3);
    QVERIFY(v.visibleItems("moreTile").isEmpty());
}

QTEST_MAIN(TestZoneViews)
#include "tst_zoneviews.moc"
