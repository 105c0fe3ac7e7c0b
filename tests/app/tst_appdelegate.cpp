/*
 * Exercises the menu, the first-run questions and the app delegate against fakes. Delayed work
 * waits in a scheduler that tests advance by hand, so the first-run delays cost no real time. The
 * fixture joins one delegate to its own store and fakes; a test launches it, acts through menu
 * entries, the store or the screens, lets posted events run and then reads counters and the menu.
 * A log line that a step must write is announced before that step. Palettes and icon themes belong
 * to the whole process, so the tests that change them put them back.
 */
#include "AppDelegate.h"
#include "AppFakes.h"
#include "FakeLoginItem.h"
#include "FirstRunFlow.h"
#include "LoginItem.h"
#include "QtScreenList.h"
#include "SettingsStore.h"
#include "StatusMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {
using W = NotchWidgetType;

// Holds work instead of timing it. There is no clock: a delay counts from its own schedule() call,
// whatever has been run since. After runUntil(500), an entry of 2000 ms needs runUntil(2000), not
// runUntil(1500).
class FakeScheduler final : public Scheduler
{
public:
    struct Entry {
        int id;
        int delayMs;
        std::function<void()> work;
    };
    int schedule(int delayMs, Task work) override
    {
        // Ids rise from 1 and are not reused, so cancelling work that has already run removes
        // nothing.
        const int id = m_nextId++;
        entries.push_back({id, delayMs, std::move(work)});
        return id;
    }
    void cancel(int id) override
    {
        std::erase_if(entries, [id](const Entry &e) { return e.id == id; });
    }
    QList<int> delays() const
    {
        QList<int> d;
        for (const auto &e : entries)
            d << e.delayMs;
        return d;
    }
    // Runs what is due by `ms` after scheduling, in order of delay.
    void runUntil(int ms)
    {
        // Stable, so that work with equal delays runs in the order it was scheduled.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.delayMs < b.delayMs; });
        // Due work leaves the list before any of it runs, because work may itself schedule or
        // cancel and so change the list. What it schedules waits for the next runUntil(), even
        // with a delay of 0.
        std::vector<Entry> due;
        std::vector<Entry> later;
        // A delay equal to ms is due: with entries of 500 and 2000, runUntil(500) runs the first
        // and keeps the second.
        for (auto &e : entries)
            (e.delayMs > ms ? later : due).push_back(std::move(e));
        entries = std::move(later);
        for (auto &e : due)
            e.work();
    }
    std::vector<Entry> entries;

private:
    int m_nextId = 1;
};

class FakePrompter final : public LoginItemPrompter
{
public:
    // Replies before returning, with the answer preset by the test. A null context is counted as
    // asked but gets no reply.
    void askLaunchAtLogin(QObject *context, std::function<void(bool)> reply) override
    {
        ++asked;
        if (context)
            reply(answer);
    }
    bool answer = false;
    int asked = 0;
};

// A separator becomes "-", so that one list comparison checks the entries, their order and their
// grouping.
QStringList titles(const QMenu *menu)
{
    QStringList t;
    const auto actions = menu->actions();
    for (const QAction *a : actions)
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

// Compares with the text as the action stores it, where a literal '&' is doubled. The first match
// wins, and null means there is none.
QAction *actionTitled(const QMenu *menu, const QString &text)
{
    const auto actions = menu->actions();
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// Null when the Profile entry is missing as well as when it has no submenu.
QMenu *profileMenu(const QMenu *menu)
{
    QAction *a = actionTitled(menu, QStringLiteral("Profile"));
    return a ? a->menu() : nullptr;
}

// An AppDelegate over fakes, without a tray icon unless asked.
struct Fixture {
    // Hands the delegate pointers to this fixture's members and callbacks that capture this, so
    // the fixture has to stay where it was built. The chained assignments point the test's
    // shortcuts at the same fakes the delegate uses.
    explicit Fixture(bool withStatusItem = false)
    {
        AppDelegate::Dependencies deps;
        deps.store = &store;
        deps.windows = windows = &fakes.windows;
        deps.screens = screens = &fakes.screens;
        deps.scheduler = scheduler = &fakes.scheduler;
        deps.prompter = prompter = &fakes.prompter;
        deps.loginItem = loginItem = &fakes.loginItem;
        deps.requestNotificationAuthorization = [this] { ++notificationChecks; };
        deps.showPreferences = [this] { ++preferencesShown; };
        deps.useStatusItem = withStatusItem;
        delegate = std::make_unique<AppDelegate>(std::move(deps));
    }
    void launch()
    {
        // Also a check: Qt Test fails a test in which an announced message does not arrive.
        QTest::ignoreMessage(QtInfoMsg, "applicationDidFinishLaunching");
        delegate->applicationDidFinishLaunching();
    }
    // Lets put-off work finish. processEvents() runs queued calls but may leave objects given to
    // deleteLater() alive, so their deletion is sent separately, and second, since those calls may
    // be what asked for it.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsStore store;
    // Outlive the delegate, which refers to them.
    struct {
        FakeWindows windows;
        FakeScreens screens{2};
        FakeScheduler scheduler;
        FakePrompter prompter;
        FakeLoginItem loginItem;
    } fakes;
    FakeWindows *windows;
    FakeScreens *screens;
    FakeScheduler *scheduler;
    FakePrompter *prompter;
    FakeLoginItem *loginItem;
    int notificationChecks = 0;
    int preferencesShown = 0;
    // Declared last and so destroyed first, while the store, the fakes and the counters still
    // exist.
    std::unique_ptr<AppDelegate> delegate;
};
} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data supplies the rows for
// the slot of the same name without the ending, so the two must be renamed together.
class TestAppDelegate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuModel();
    void menuModelOfNoProfiles();
    void builtMenu();
    void menuFollowsAppAppearance();
    void menuShowsAmpersands();
    void firstRunSchedulesBothOnce();
    void firstRunAnswers_data();
    void firstRunAnswers();
    void secondStartAsksNothing();
    void loginQuestionTexts_data();
    void loginQuestionTexts();
    void loginQuestionGoesWithItsAsker();
    void launchOpensWindowsAndMenu();
    void menuWaitsForItsFirstShowingWithoutATray_data();
    void menuWaitsForItsFirstShowingWithoutATray();
    void toggleFromTheMenu();
    void switchProfileFromTheMenu();
    void preferencesFromTheMenu();
    void followsWhatAnotherProcessStores();
    void screenChangesRebuildOnce();
    void permissionRequestsAfterTwoSeconds();
    void qtScreenSignalsCoalesce();
    void statusIconFromTheIconTheme_data();
    void statusIconFromTheIconTheme();
};

// Checks the menu as plain data, before any widget is made from it. The arguments are the enabled
// state, the profiles and the index of the active one. Entries are found by position: four entries
// and three separators make seven items.
void TestAppDelegate::menuModel()
{
    using K = StatusMenu::Item::Kind;
    using C = StatusMenu::Command;
    const auto items = StatusMenu::model(true, NotchProfile::builtIns(), 1);
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[0].title, QStringLiteral("Enable Notch"));
    QCOMPARE(items[0].command, C::ToggleNotch);
    QVERIFY(items[0].checked);
    QCOMPARE(items[1].kind, K::Separator);
    QCOMPARE(items[2].kind, K::Submenu);
    QCOMPARE(items[2].title, QStringLiteral("Profile"));
    QCOMPARE(items[3].kind, K::Separator);
    QCOMPARE(items[4].title, QStringLiteral("Preferences…"));
    QCOMPARE(items[4].command, C::OpenPreferences);
    QCOMPARE(items[5].kind, K::Separator);
    QCOMPARE(items[6].title, QStringLiteral("Quit Brimlet"));
    QCOMPARE(items[6].command, C::QuitApp);

    const auto &profiles = items[2].children;
    QCOMPARE(profiles.size(), 4);
    const QStringList names{QStringLiteral("Default"), QStringLiteral("Focus"), QStringLiteral("System"),
                            QStringLiteral("Minimal")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(profiles[i].title, names[i]);
        // The tag is the profile's index, and it is what the menu's handler receives when the
        // profile is chosen.
        QCOMPARE(profiles[i].tag, i);
        QCOMPARE(profiles[i].command, C::SwitchProfile);
        QCOMPARE(profiles[i].checked, i == 1);
        // Marks the item as one of a set with a single choice; builtMenu() checks that the widget
        // turns this into an exclusive action group.
        QVERIFY(profiles[i].exclusive);
    }

    QVERIFY(!StatusMenu::model(false, NotchProfile::builtIns(), 1)[0].checked);
}

void TestAppDelegate::menuModelOfNoProfiles()
{
    // An index that points at nothing marks nothing.
    const auto items = StatusMenu::model(true, {}, 0);
    // The Profile entry keeps its place at position 2 even with nothing in it.
    QCOMPARE(items[2].kind, StatusMenu::Item::Kind::Submenu);
    QVERIFY(items[2].children.isEmpty());
}

// Checks the widgets made from the model: texts, marks, grouping, and what the handler is told
// when an entry is triggered.
void TestAppDelegate::builtMenu()
{
    // Declared before the menu, whose handler holds a reference to it, so it is destroyed after
    // the menu.
    QList<std::pair<StatusMenu::Command, int>> chosen;
    std::unique_ptr<QMenu> menu(
        StatusMenu::build(StatusMenu::model(false, NotchProfile::builtIns(), 2), [&](StatusMenu::Command c, int tag) {
            chosen.append({c, tag});
        }));
    QCOMPARE(titles(menu.get()),
             (QStringList{QStringLiteral("Enable Notch"), QStringLiteral("-"), QStringLiteral("Profile"),
                          QStringLiteral("-"), QStringLiteral("Preferences…"), QStringLiteral("-"),
                          QStringLiteral("Quit Brimlet")}));
    QAction *enable = actionTitled(menu.get(), QStringLiteral("Enable Notch"));
    QVERIFY(enable->isCheckable());
    QVERIFY(!enable->isChecked());
    // The toggle must stand alone: in an exclusive group, triggering a checked action does not
    // uncheck it.
    QVERIFY(!enable->actionGroup());
    QAction *prefs = actionTitled(menu.get(), QStringLiteral("Preferences…"));

    QMenu *sub = profileMenu(menu.get());
    QVERIFY(sub);
    const auto actions = sub->actions();
    QCOMPARE(actions.size(), 4);
    // The profiles are one exclusive group: radio items, one chosen.
    QActionGroup *group = actions[0]->actionGroup();
    QVERIFY(group);
    QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    QCOMPARE(group->actions(), actions);
    QCOMPARE(group->checkedAction(), actions[2]);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(actions[i]->data().toInt(), i);
        QCOMPARE(actions[i]->isChecked(), i == 2);
    }
    // No item shows a key shortcut: none of them would work.
    for (const QMenu *m : {static_cast<const QMenu *>(menu.get()), static_cast<const QMenu *>(sub)}) {
        for (const QAction *a : m->actions())
            QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->text()));
    }

    // Starts from index 2 as the chosen profile. Triggering index 3 moves the mark within the
    // group, with no rebuild of this menu.
    actions[3]->trigger();
    QVERIFY(actions[3]->isChecked());
    QVERIFY(!actions[2]->isChecked());
    enable->trigger();
    prefs->trigger();
    // The handler gets the tag along with the command: 3 for the fourth profile, 0 for the two
    // entries that have no index to pass.
    QCOMPARE(chosen,
             (QList<std::pair<StatusMenu::Command, int>>{{StatusMenu::Command::SwitchProfile, 3},
                                                         {StatusMenu::Command::ToggleNotch, 0},
                                                         {StatusMenu::Command::OpenPreferences, 0}}));
}

// A palette set for one widget class normally wins over the application's palette. The test sets
// the two against each other, dark for the application and light for QMenu, and expects the menu
// and its submenu to take the application's.
void TestAppDelegate::menuFollowsAppAppearance()
{
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(dark);
    // A platform theme that gives menus a light palette of their own.
    QApplication::setPalette(light, "QMenu");
    // Makes sure the class palette is really in force; without it the dark menu below would prove
    // nothing.
    QCOMPARE(QApplication::palette("QMenu").color(QPalette::Window), light.color(QPalette::Window));

    std::unique_ptr<QMenu> menu(StatusMenu::build(StatusMenu::model(true, NotchProfile::builtIns(), 0), {}));
    QMenu *sub = profileMenu(menu.get());
    QCOMPARE(menu->palette().color(QPalette::Window), dark.color(QPalette::Window));
    QCOMPARE(sub->palette().color(QPalette::Window), dark.color(QPalette::Window));
    // A menu built before a change of appearance follows it.
    QGuiApplication::setPalette(light);
    QCOMPARE(menu->palette().color(QPalette::Window), light.color(QPalette::Window));
    QCOMPARE(sub->palette().color(QPalette::WindowText), light.color(QPalette::WindowText));
    // The light step alone is weak evidence, since the QMenu palette is light too. Turning dark
    // again shows that a menu already built follows the application and not its class.
    QGuiApplication::setPalette(dark);
    QCOMPARE(sub->palette().color(QPalette::Window), dark.color(QPalette::Window));

    // Both palettes are process-wide, and later tests build menus as well.
    QApplication::setPalette(original, "QMenu");
    QGuiApplication::setPalette(original);
}

// In an action's text a single '&' marks the next letter as a mnemonic, so profile names, which
// are free text, have to be escaped on the way into the menu.
void TestAppDelegate::menuShowsAmpersands()
{
    QList<NotchProfile> profiles{NotchProfile{QUuid::createUuid(), QStringLiteral("R&D"), W::None, W::None, W::None,
                                              W::None, W::None},
                                 NotchProfile{QUuid::createUuid(), QStringLiteral("&&"), W::None, W::None, W::None,
                                              W::None, W::None}};
    std::unique_ptr<QMenu> menu(StatusMenu::build(StatusMenu::model(true, profiles, 0), {}));
    const auto actions = profileMenu(menu.get())->actions();
    // Doubled, Qt draws one '&' and underlines nothing.
    QCOMPARE(actions[0]->text(), QStringLiteral("R&&D"));
    // Each sign is doubled on its own: this name already holds two, so four are stored and two are
    // drawn.
    QCOMPARE(actions[1]->text(), QStringLiteral("&&&&"));
}

// Runs the flow without a delegate. The login question is due at 500 ms and the permission request
// at 2000 ms, and each must happen once.
void TestAppDelegate::firstRunSchedulesBothOnce()
{
    SettingsStore store;
    FakeScheduler scheduler;
    FakePrompter prompter;
    FakeLoginItem loginItem;
    int permissions = 0;
    FirstRunFlow flow(store, scheduler, prompter, loginItem, [&] { ++permissions; });
    flow.start();

    // Both keys hold before either delay has run.
    QCOMPARE(store.boolValue(QStringLiteral("hasPromptedLoginItem")), true);
    QCOMPARE(store.boolValue(QStringLiteral("hasRequestedPermissions")), true);
    QCOMPARE(scheduler.delays(), (QList<int>{500, 2000}));
    QCOMPARE(prompter.asked, 0);

    scheduler.runUntil(500);
    QCOMPARE(prompter.asked, 1);
    QCOMPARE(permissions, 0);
    // The question's entry left the scheduler in the first run, so passing 500 ms again does not
    // repeat it.
    scheduler.runUntil(2000);
    QCOMPARE(permissions, 1);
    QCOMPARE(prompter.asked, 1);
}

void TestAppDelegate::firstRunAnswers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("error");
    // Counts attempts, not successes, so the failing row expects 1 as well.
    QTest::addColumn<int>("registrations");
    // Empty when no message is expected, as after a "not now".
    QTest::addColumn<QString>("log");

    QTest::newRow("yes") << true << QString() << 1 << QStringLiteral("Registered as login item");
    QTest::newRow("yes, failing") << true << QStringLiteral("cannot write /x: denied") << 1
                                  << QStringLiteral("Failed to register login item: cannot write /x: denied");
    QTest::newRow("not now") << false << QString() << 0 << QString();
}

void TestAppDelegate::firstRunAnswers()
{
    QFETCH(bool, yes);
    QFETCH(QString, error);
    QFETCH(int, registrations);
    QFETCH(QString, log);

    SettingsStore store;
    FakeScheduler scheduler;
    FakePrompter prompter;
    prompter.answer = yes;
    FakeLoginItem loginItem;
    // An empty error makes the fake's registration succeed; any other text is the failure it
    // reports.
    loginItem.error = error;
    FirstRunFlow flow(store, scheduler, prompter, loginItem, {});
    flow.start();

    // Success is logged as information and failure as a warning, so the expected level follows
    // from the error column. This must come before the scheduler runs the question.
    if (!log.isEmpty())
        QTest::ignoreMessage(error.isEmpty() ? QtInfoMsg : QtWarningMsg, log.toUtf8().constData());
    // An announced message is swallowed before this check sees it, so the expected failure passes
    // and any further warning about the login item fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("login item")));
    scheduler.runUntil(500);
    QCOMPARE(loginItem.registerCalls(), registrations);
    // Never asked again, also after a failure.
    QCOMPARE(store.boolValue(QStringLiteral("hasPromptedLoginItem")), true);
}

// The stored keys alone decide whether anything is scheduled. They are written when the flow
// starts, not when the user answers, which is why the second half also expects silence.
void TestAppDelegate::secondStartAsksNothing()
{
    SettingsStore store;
    store.setBool(QStringLiteral("hasPromptedLoginItem"), true);
    store.setBool(QStringLiteral("hasRequestedPermissions"), true);
    FakeScheduler scheduler;
    FakePrompter prompter;
    FakeLoginItem loginItem;
    FirstRunFlow flow(store, scheduler, prompter, loginItem, {});
    flow.start();
    QVERIFY(scheduler.entries.empty());

    // Quitting within the delay skips it for good: a new flow over the same
    // store schedules nothing either.
    SettingsStore fresh;
    {
        // Lives just for this block: it stores both keys, schedules its work and is destroyed
        // before any of that work is due.
        FirstRunFlow first(fresh, scheduler, prompter, loginItem, {});
        first.start();
    }
    // Goes past both delays, so work that outlived its flow would ask here. It also empties the
    // scheduler, so the last check sees nothing but what the next flow adds.
    scheduler.runUntil(5000);
    QCOMPARE(prompter.asked, 0);
    FirstRunFlow again(fresh, scheduler, prompter, loginItem, {});
    again.start();
    QVERIFY(scheduler.entries.empty());
}

void TestAppDelegate::loginQuestionTexts_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << QStringLiteral("Yes, Launch at Login") << true;
    QTest::newRow("not now") << QStringLiteral("Not Now") << false;
}

// Uses the real prompter, which shows a message box and returns without waiting. The test reads
// the box and clicks one button per data row.
void TestAppDelegate::loginQuestionTexts()
{
    QFETCH(QString, button);
    QFETCH(bool, yes);

    MessageBoxPrompter prompter;
    QObject context;
    QList<bool> answers;
    prompter.askLaunchAtLogin(&context, [&](bool a) { answers << a; });
    // The prompter returns no pointer to its box, so the box is looked up among the visible
    // top-level widgets. The visibility check passes over hidden boxes that may remain from
    // another row.
    QMessageBox *box = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            box = b;
    QVERIFY(box);
    // The rest of Brimlet keeps working while it waits.
    QCOMPARE(box->windowModality(), Qt::NonModal);
    // Showing the box is not an answer; the reply comes with the click.
    QVERIFY(answers.isEmpty());
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->text(), QStringLiteral("Launch Brimlet at Login?"));
    QCOMPARE(box->informativeText(),
             QStringLiteral("Brimlet lives at the top of your screen, with its menu in the tray or on a right-click "
                            "of the notch. Would you like it to start automatically every time you log in?"));
    const auto buttons = box->buttons();
    QStringList labels;
    for (QAbstractButton *b : buttons)
        labels << b->text();
    QVERIFY(labels.contains(QStringLiteral("Yes, Launch at Login")));
    QVERIFY(labels.contains(QStringLiteral("Not Now")));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Yes, Launch at Login"));

    // Becomes null if the box is deleted, so the last check accepts a deleted box as well as a
    // hidden one.
    QPointer<QMessageBox> guard(box);
    for (QAbstractButton *b : buttons)
        if (b->text() == button)
            b->click();
    // Compares the whole list, so a second reply to the same click would fail too.
    QCOMPARE(answers, QList<bool>{yes});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard || !guard->isVisible());
}

// The context object stands for whoever asked. Once it is destroyed there is nobody to answer, so
// the box has to go and the reply must not be called.
void TestAppDelegate::loginQuestionGoesWithItsAsker()
{
    MessageBoxPrompter prompter;
    auto context = std::make_unique<QObject>();
    int answers = 0;
    prompter.askLaunchAtLogin(context.get(), [&](bool) { ++answers; });
    QPointer<QMessageBox> box;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            box = b;
    QVERIFY(box);
    context.reset();
    // No event is processed in between: the box is deleted as part of the asker's destruction, not
    // later by the event loop.
    QVERIFY(!box);
    QCOMPARE(answers, 0);
}

// Before launch the delegate has neither a manager nor a menu. After it, windows, menu and
// first-run work are all in place without a turn of the event loop.
void TestAppDelegate::launchOpensWindowsAndMenu()
{
    Fixture f;
    QVERIFY(!f.delegate->notchManager());
    f.delegate->popUpMenu(QPoint(10, 10)); // no menu yet: nothing happens
    f.launch();
    QVERIFY(f.delegate->notchManager());
    // The windows are there at once, one per screen.
    QCOMPARE(f.windows->live, 2);
    // With no tray icon, launch itself makes no menu widget; this call is what makes it.
    QVERIFY(f.delegate->menu());
    QCOMPARE(titles(f.delegate->menu()).size(), 7);
    QVERIFY(actionTitled(f.delegate->menu(), QStringLiteral("Enable Notch"))->isChecked());
    // In the order scheduled: the login question, then the permission request.
    QCOMPARE(f.scheduler->delays(), (QList<int>{500, 2000}));
    QCOMPARE(f.store.boolValue(QStringLiteral("hasPromptedLoginItem")), true);
}

// Looks across the whole process, so a menu left alive by an earlier test would show up here.
// Submenus are top-level widgets too, so one built menu can account for two entries.
static QList<QMenu *> menusAlive()
{
    QList<QMenu *> menus;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w))
            menus << menu;
    return menus;
}

void TestAppDelegate::menuWaitsForItsFirstShowingWithoutATray_data()
{
    QTest::addColumn<bool>("withStatusItem");
    QTest::newRow("no tray icon") << false;
    QTest::newRow("tray icon, no tray") << true;
}

// Covers a delegate with no tray icon and one that wants an icon where no tray exists. In both,
// the menu is made when first needed and takes its state from that moment.
void TestAppDelegate::menuWaitsForItsFirstShowingWithoutATray()
{
    QFETCH(bool, withStatusItem);
    // A precondition on the platform the tests run on: with a system tray present, this test stops
    // here.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    Fixture f(withStatusItem);
    if (withStatusItem)
        QTest::ignoreMessage(QtInfoMsg, "no system tray: the menu opens with a right-click on the notch");
    f.launch();
    // Nobody can see a menu yet, so no widget has been made for it.
    QVERIFY(menusAlive().isEmpty());
    // A toggle from elsewhere is in the menu when it first shows.
    f.delegate->notchManager()->setIsEnabled(false);
    f.delegate->popUpMenu(QPoint(10, 10));
    QList<QMenu *> shown;
    for (QMenu *menu : menusAlive())
        if (menu->isVisible())
            shown << menu;
    // Counts visible menus only, because the Profile submenu exists by now but is not open.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), f.delegate->menu());
    QCOMPARE(titles(shown.first()).size(), 7);
    QVERIFY(!actionTitled(shown.first(), QStringLiteral("Enable Notch"))->isChecked());
    // A popup left open would still be there for the tests that follow.
    shown.first()->close();
}

void TestAppDelegate::toggleFromTheMenu()
{
    Fixture f;
    f.launch();
    // A QPointer, because the toggle replaces the menu and the test has to see the old one go.
    QPointer<QMenu> first = f.delegate->menu();

    QTest::ignoreMessage(QtInfoMsg, "toggleNotch → disabled");
    actionTitled(first, QStringLiteral("Enable Notch"))->trigger();
    // Gives the old menu and the windows time to go: the menu cannot be deleted directly while one
    // of its own actions is still being handled.
    Fixture::settle();
    QCOMPARE(f.windows->live, 0);
    QCOMPARE(f.store.boolValue(QStringLiteral("isEnabled")), false);
    QVERIFY(!first); // replaced by a brand-new menu
    QMenu *second = f.delegate->menu();
    QVERIFY(second);
    // The new menu is built from the new state, so its mark is already off.
    QVERIFY(!actionTitled(second, QStringLiteral("Enable Notch"))->isChecked());

    QTest::ignoreMessage(QtInfoMsg, "toggleNotch → enabled");
    actionTitled(second, QStringLiteral("Enable Notch"))->trigger();
    Fixture::settle();
    // Both windows are back, one for each of the fixture's two screens.
    QCOMPARE(f.windows->live, 2);
    QVERIFY(actionTitled(f.delegate->menu(), QStringLiteral("Enable Notch"))->isChecked());
}

void TestAppDelegate::switchProfileFromTheMenu()
{
    Fixture f;
    f.launch();
    // The menu as a tray holds it from the start.
    QVERIFY(f.delegate->menu());
    NotchManager *m = f.delegate->notchManager();
    QSignalSpy rebuilds(m, &NotchManager::notchApplied);
    // A change made elsewhere shows at the next rebuild.
    m->applyProfile(1);
    Fixture::settle();
    // Profile 1 is active by now, yet the held menu still marks profile 0: applying a profile
    // through the manager does not refresh a menu that already exists.
    QCOMPARE(profileMenu(f.delegate->menu())->actions().at(0)->isChecked(), true);
    // Drops the signals of the change above, so that the count below belongs to the menu's switch
    // alone.
    rebuilds.clear();

    QTest::ignoreMessage(QtInfoMsg, "switchProfile → index 2");
    QAction *system = actionTitled(profileMenu(f.delegate->menu()), QStringLiteral("System"));
    system->trigger();
    Fixture::settle();
    // The switch changes several zones at once, but the notch is applied a single time.
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(m->activeProfileIndex(), 2);
    // The index alone would not show that the profile's widgets were taken over, so two zones are
    // read as well.
    QCOMPARE(m->farLeftWidget(), W::Clock);
    QCOMPARE(m->centerWidget(), W::Volume);
    // Fetched again, because the switch from the menu replaces it. The mark goes straight from 0
    // to 2; profile 1 was not shown in between.
    const auto actions = profileMenu(f.delegate->menu())->actions();
    QCOMPARE(actions.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(actions[i]->isChecked(), i == 2);
}

void TestAppDelegate::preferencesFromTheMenu()
{
    Fixture f;
    f.launch();
    QTest::ignoreMessage(QtInfoMsg, "openPreferences");
    actionTitled(f.delegate->menu(), QStringLiteral("Preferences…"))->trigger();
    // Counted by the fixture's callback during the trigger itself, with no event processing
    // needed.
    QCOMPARE(f.preferencesShown, 1);
}

// The store is written behind the delegate's back, and followStore() is then told which keys
// changed. The delegate reads the values from the store itself.
void TestAppDelegate::followsWhatAnotherProcessStores()
{
    Fixture f;
    f.launch();
    QMenu *before = f.delegate->menu();
    QSignalSpy rebuilds(f.delegate->notchManager(), &NotchManager::notchApplied);
    // As the Preferences process writes them, straight to the store.
    f.store.setBool(QStringLiteral("isEnabled"), false);
    f.store.setInteger(QStringLiteral("activeProfileIndex"), 2);
    f.store.setString(QStringLiteral("weatherCity"), QStringLiteral("Oslo"));
    // Names the keys in another order than they were written, with one among them that needs no
    // rebuild.
    f.delegate->followStore(
        {QStringLiteral("activeProfileIndex"), QStringLiteral("isEnabled"), QStringLiteral("weatherCity")});
    QVERIFY(!f.delegate->notchManager()->isEnabled());
    QCOMPARE(f.delegate->notchManager()->activeProfileIndex(), 2);
    // The manager's values above are current at once, but the rebuild may come later from the
    // event loop, so it is awaited. Two relevant keys make one rebuild.
    QTRY_COMPARE(rebuilds.size(), 1);
    QCOMPARE(f.windows->live, 0);
    // The menu shows it without being opened from the tray first.
    QMenu *after = f.delegate->menu();
    QVERIFY(after != before);
    QVERIFY(!actionTitled(after, QStringLiteral("Enable Notch"))->isChecked());
    const auto actions = profileMenu(after)->actions();
    for (int i = 0; i < actions.size(); ++i)
        QCOMPARE(actions[i]->isChecked(), i == 2);

    // Keys it does not show change nothing.
    f.delegate->followStore({QStringLiteral("weatherCity")});
    // Gives an unwanted rebuild the time to happen; checking at once could miss one that was
    // merely queued.
    QTest::qWait(20);
    QCOMPARE(rebuilds.size(), 1);
}

// The fake list signals as soon as its count changes. The delegate logs the change and applies the
// notch again, which replaces the windows.
void TestAppDelegate::screenChangesRebuildOnce()
{
    Fixture f;
    f.launch();
    QSignalSpy rebuilds(f.delegate->notchManager(), &NotchManager::notchApplied);
    QTest::ignoreMessage(QtInfoMsg, "screensDidChange — reapplying notch");
    f.screens->change(3);
    Fixture::settle();
    QCOMPARE(rebuilds.count(), 1);
    // Three, not five: the two earlier windows are destroyed, as the live count drops with each
    // controller.
    QCOMPARE(f.windows->live, 3);

    QTest::ignoreMessage(QtInfoMsg, "screensDidChange — reapplying notch");
    f.screens->change(1);
    Fixture::settle();
    // Fewer screens work the same way: three windows go and one is made.
    QCOMPARE(f.windows->live, 1);
}

void TestAppDelegate::permissionRequestsAfterTwoSeconds()
{
    Fixture f;
    f.launch();
    // One millisecond short of the request: the question at 500 ms has run, the request at 2000 ms
    // is still held.
    f.scheduler->runUntil(1999);
    QCOMPARE(f.prompter->asked, 1);
    QCOMPARE(f.notificationChecks, 0);
    f.scheduler->runUntil(2000);
    QCOMPARE(f.notificationChecks, 1);
    // The prompter's preset answer is false, so the question was put without anything being
    // registered.
    QCOMPARE(f.loginItem->registerCalls(), 0); // "Not Now"
}

// Uses the real screen list and emits Qt's own screen signals by hand, since the test cannot
// change the desktop's screens. A rebuild per signal would be wasteful, so one notice has to cover
// them all.
void TestAppDelegate::qtScreenSignalsCoalesce()
{
    QtScreenList list;
    QCOMPARE(list.screens(), QGuiApplication::screens());
    QSignalSpy changed(&list, &ScreenList::screensChanged);
    QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    // What one RandR change can look like: several signals in one turn.
    const QRect g = screen->geometry();
    // Three signals from two objects, all before the event loop gets a turn.
    Q_EMIT screen->geometryChanged(g);
    Q_EMIT screen->geometryChanged(g);
    Q_EMIT qGuiApp->primaryScreenChanged(screen);
    // Nothing goes out directly; the notice waits for the event loop, which is what lets it cover
    // later signals too.
    QCOMPARE(changed.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    // A second turn shows that no further notice was still queued.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
}

void TestAppDelegate::statusIconFromTheIconTheme_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("icon installed") << true;
    QTest::newRow("no icon installed") << false;
}

// Runs the delegate against a temporary icon theme, once with the app's icon in it and once
// without. There must be an icon to draw in both cases, but a theme name only in the first.
void TestAppDelegate::statusIconFromTheIconTheme()
{
    QFETCH(bool, installed);
    // An icon folder laid out as cmake --install leaves it, under the
    // hicolor theme every icon theme falls back to.
    QTemporaryDir icons;
    const QString apps = icons.filePath(QStringLiteral("hicolor/scalable/apps"));
    QVERIFY(QDir().mkpath(apps));
    QFile index(icons.filePath(QStringLiteral("hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The index is what makes the folder a theme: Qt looks only in the directories it lists. The
    // sizes 1 to 512 cover the 22 pixels asked for below.
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                "[scalable/apps]\nSize=128\nMinSize=1\nMaxSize=512\nType=Scalable\n");
    index.close();
    if (installed)
        QVERIFY(QFile::copy(QStringLiteral(BRIMLET_DATA_DIR "/io.brimlet.Brimlet.svg"),
                            apps + QStringLiteral("/io.brimlet.Brimlet.svg")));
    // Search paths and theme name are process-wide, so they are saved before being changed.
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    // Replaces the search paths instead of adding to them, so that an icon installed on the
    // machine is not found through them.
    QIcon::setThemeSearchPaths({icons.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    // Made after the theme is in place, so that the status item's icon is looked up there.
    Fixture f(true);
    f.launch();
    QVERIFY(f.delegate->statusItem());
    const QIcon icon = f.delegate->statusItem()->icon();
    // Asks for actual pixels, because an icon can carry a theme name and still have nothing to
    // draw.
    const bool drawn = !icon.isNull() && !icon.pixmap(22, 22).isNull();
    const QString name = icon.name();
    // A theme icon looks itself up again once the theme changes back.
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);

    // Checked after the theme is restored, since a failed check returns at once and would skip the
    // restoring.
    QVERIFY(drawn);
    // An empty name tells that the icon came from somewhere other than the theme.
    QCOMPARE(name, installed ? QStringLiteral("io.brimlet.Brimlet") : QString());
}

// Makes the QApplication that the menus and message boxes need, and runs all the slots in one
// process.
QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
