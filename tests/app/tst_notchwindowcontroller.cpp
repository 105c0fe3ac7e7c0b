// The window controller's hover, collapse, drag and drop state machines,
// driven through fakes for the window, pointer, timers, global input and
// drag watcher.
#include "DragSession.h"
#include "DropActionsService.h"
#include "LogCapture.h"
#include "NotchState.h"
#include "NotchWindowController.h"
#include "OverlaySurface.h"
#include "Scheduler.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Brimlet's log lines, kept for the whole run.
LogCapture &brimletLog()
{
    // Built on the first call and kept until the program ends, so initTestCase() calls
    // brimletLog() once to start capturing before the tests.
    static LogCapture log("brimlet.");
    return log;
}

int logCount(const QString &text)
{
    return brimletLog().countExact(text);
}

// All timers of one test on one manual timeline.
class Timeline
{
public:
    // Stores the due time as an absolute point on the timeline and returns an id that is not
    // handed out again, so cancelling an id whose task has run does nothing.
    int add(qint64 delay, Scheduler::Task task)
    {
        const int id = m_next++;
        m_pending.emplace(id, Pending{m_now + delay, std::move(task)});
        return id;
    }
    void cancel(int id) { m_pending.erase(id); }
    // Runs the due tasks in order of time up to the target, searching the map afresh after each
    // one. A task may therefore add another that also runs in this call: with a task that renews
    // itself every 300 ms, advance(900) runs it three times.
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            auto next = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                // The strict comparison keeps the first match, and the map is ordered by id, so of
                // two tasks due at the same time the one added first runs first.
                if (it->second.due <= target && (next == m_pending.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == m_pending.end())
                break;
            // The clock stands at the task's own due time while it runs, so a delay scheduled from
            // inside it counts from there and not from the target.
            m_now = next->second.due;
            Scheduler::Task task = std::move(next->second.task);
            // The entry is gone before the task runs, since the task may add or cancel entries and
            // must not find itself still pending.
            m_pending.erase(next);
            task();
        }
        m_now = target;
    }
    qint64 now() const { return m_now; }
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending {
        qint64 due;
        Scheduler::Task task;
    };
    std::map<int, Pending> m_pending;
    qint64 m_now = 0;
    int m_next = 1;
};

// Gives one controller its own handle on the shared timeline. It remembers the ids it made so that
// its destruction cancels just those, and timers of other controllers keep running.
class FakeTimelineScheduler final : public Scheduler
{
public:
    explicit FakeTimelineScheduler(Timeline &timeline)
        : m_timeline(timeline)
    {
    }
    ~FakeTimelineScheduler() override
    {
        // A task left on the timeline could otherwise run after its controller is gone. Ids that
        // have already run are erased without effect.
        for (int id : m_ids)
            m_timeline.cancel(id);
    }
    int schedule(int delayMs, Task task) override
    {
        const int id = m_timeline.add(delayMs, std::move(task));
        m_ids.append(id);
        return id;
    }
    void cancel(int id) override { m_timeline.cancel(id); }

private:
    Timeline &m_timeline;
    QList<int> m_ids;
};

// Shared between the surface and the test, so it can be read even after the surface is gone.
// Animated moves and direct jumps are kept in separate lists for the tests to tell apart.
struct SurfaceLog {
    QRectF frame;
    QList<QPair<QRectF, int>> animations;
    QList<QRectF> jumps;
    int shown = 0;
    bool closed = false;
    // Global rectangle of the strip's controls.
    QRectF held;
};

class FakeSurface final : public OverlaySurface
{
public:
    FakeSurface(std::shared_ptr<SurfaceLog> log, const QRectF &frame)
        : m_log(std::move(log))
    {
        m_log->frame = frame;
    }
    QRectF frame() const override { return m_log->frame; }
    void setFrame(const QRectF &frame) override
    {
        m_log->frame = frame;
        m_log->jumps.append(frame);
    }
    // Animations end at once: tests look at the target and the duration.
    void animateFrame(const QRectF &target, int durationMs) override
    {
        m_log->animations.append({target, durationMs});
        m_log->frame = target;
    }
    void showFront() override { ++m_log->shown; }
    void close() override { m_log->closed = true; }
    // held is a null rectangle until a test sets it, and such a rectangle contains no point, so
    // hover is not held by default.
    bool holdsHoverAt(const QPointF &globalPos) const override { return m_log->held.contains(globalPos); }

private:
    std::shared_ptr<SurfaceLog> m_log;
};

class FakePointer final : public PointerLocator
{
public:
    QPointF position() const override { return pos; }
    // Outside each screen the tests use, so the collapse guard finds no pointer in the panel
    // unless a test moves it.
    QPointF pos{5000, 5000};
};

class FakeHub final : public GlobalInputHub
{
public:
    using GlobalInputHub::deliver;
    bool isActive() const override { return true; }
};

class FakeDragWatcher final : public DragWatcher
{
public:
    quint64 dragSerial() const override { return count; }
    QList<QUrl> fileUrls() const override { return files; }
    // A new drag whose data has been read.
    void newDrag(const QList<QUrl> &urls)
    {
        files = urls;
        ++count;
    }
    quint64 count = 7;
    QList<QUrl> files;
};

// Frames are centred at the top of the screen. For screen A the middle is 1512 / 2 = 756, so the
// 200 wide notch starts at 656 and the 800 wide panel at 356.
const QRectF kScreenA(0, 0, 1512, 982);
const QRectF kScreenB(1512, 0, 1920, 1080);
const QRectF kCollapsedA(656, 0, 200, 36);
const QRectF kExpandedA(356, 0, 800, 110);

} // namespace

// The shared parts of one test and its controllers.
struct Rig {
    Timeline timeline;
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    FakeHub hub;
    FakeDragWatcher watcher;
    DropActionsService drop;
    DragSession session;

    struct Window {
        std::unique_ptr<NotchWindowController> controller;
        std::shared_ptr<SurfaceLog> surface = std::make_shared<SurfaceLog>();
        // Empty once the screen is removed. The screenGeometry callback reads it anew on each
        // call, so a test changes the screen by writing here.
        std::shared_ptr<std::optional<QRectF>> screen;
    };
    // Declared last so that it is destroyed first: the controllers and their schedulers are given
    // pointers and references to the members above and must go before them.
    std::vector<Window> windows;

    // Builds a controller on fakes with its own surface log and scheduler, but with the hub,
    // watcher, pointer and session of the rig in common. The returned reference stays valid when
    // windows grows, because the controller itself lives on the heap.
    NotchWindowController &add(const QRectF &screenGeometry, const QString &name = QStringLiteral("A"))
    {
        Window w;
        w.screen = std::make_shared<std::optional<QRectF>>(screenGeometry);
        NotchWindowController::Platform p;
        p.screenGeometry = [screen = w.screen] { return *screen; };
        p.screenName = name;
        p.createSurface = [log = w.surface](NotchWindowController *, const QRectF &frame) {
            return std::make_unique<FakeSurface>(log, frame);
        };
        p.scheduler = std::make_unique<FakeTimelineScheduler>(timeline);
        p.pointer = pointer;
        p.inputHub = &hub;
        p.dragWatcher = &watcher;
        NotchServices services;
        services.dropService = &drop;
        services.dragSession = &session;
        w.controller = std::make_unique<NotchWindowController>(NotchWindowConfig{}, services, std::move(p));
        windows.push_back(std::move(w));
        return *windows.back().controller;
    }
    NotchWindowController &ctl(int i = 0) { return *windows.at(i).controller; }
    SurfaceLog &surface(int i = 0) { return *windows.at(i).surface; }
    bool expanded(int i = 0) { return ctl(i).notchState()->isExpanded(); }
};

class TestNotchWindowController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Switches on debug messages for these categories, so that a line logged at that level
        // reaches the capture and can be counted.
        QLoggingCategory::setFilterRules(QStringLiteral("brimlet.*.debug=true"));
        brimletLog();
    }
    // The tests compare exact counts, so lines of an earlier test must not remain.
    void init() { brimletLog().clear(); }

    void createdCollapsedAtNotch();
    void hoverExpandsAndLeaveCollapsesLater();
    void returnWithinDelayCancelsCollapse();
    void twoCollapseRequestsCollapseOnce();
    void guardKeepsPanelOpenAndChecksAgain();
    void guardStopsWhenPointerIsBack();
    void globalPointerInNotchExpands();
    void stripControlsDoNotExpand();
    void screenChangeJumpsWithoutAnimation();
    void removedScreenDoesNothing();
    void closeAndRebuildsKeepThreeRegistrationsPerController();

    void proactiveExpansionByFirstControllerOnly();
    void mouseUpOutsideResetsAndCollapses();
    void dragWithoutNewFilesIsIgnored();
    void dropOnTileRunsIt();
    void dropInNoTileRunsHovered();
    void dropWithoutOwnFilesUsesDraggedFiles();
    void dropWithNoFilesAborts();
    void releaseBeforeDropKeepsWhatTheDropNeeds();
    void releaseBeforeDropOnAnotherScreen();
    void noEnabledActionsRunsNothing();
    void dragExitResetsAndSubscriptionClearsProactive();
    void dropDuringExpansionHitsFinalTiles();
};

void TestNotchWindowController::createdCollapsedAtNotch()
{
    Rig rig;
    rig.add(kScreenA, QStringLiteral("DUMMY0"));
    QCOMPARE(rig.surface().frame, kCollapsedA);
    QCOMPARE(rig.surface().shown, 1);
    QVERIFY(!rig.expanded());
    QCOMPARE(rig.hub.registrationCount(), 3);
    QCOMPARE(logCount(QStringLiteral(
                 "NotchWindowController created for screen \"DUMMY0\" width=200.000000 height=36.000000")),
             1);
}

void TestNotchWindowController::hoverExpandsAndLeaveCollapsesLater()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    QVERIFY(rig.expanded());
    // Opening by hover takes 280 ms; opening for a drag and collapsing take 220.
    QCOMPARE(rig.surface().animations.last(), qMakePair(kExpandedA, 280));
    QCOMPARE(logCount(QStringLiteral("mouse entered — expanding")), 1);
    QCOMPARE(logCount(QStringLiteral("expand → 800.000000×110.000000")), 1);
    QCOMPARE(logCount(QStringLiteral("animate to 800.000000×110.000000 in 0.280000s")), 1);

    rig.ctl().mouseExited();
    QCOMPARE(logCount(QStringLiteral("mouse exited — scheduling collapse")), 1);
    // One millisecond short of the 300 ms delay, so the next step of 1 ms proves the exact limit.
    rig.timeline.advance(299);
    QVERIFY(rig.expanded());
    rig.timeline.advance(1);
    QVERIFY(!rig.expanded());
    QCOMPARE(rig.surface().animations.last(), qMakePair(kCollapsedA, 220));
    QCOMPARE(logCount(QStringLiteral("collapse → 200.000000×36.000000")), 1);
    QVERIFY(!rig.ctl().isCollapsePending());
}

void TestNotchWindowController::returnWithinDelayCancelsCollapse()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    rig.ctl().mouseExited();
    // Stops 200 ms into the 300 ms delay, so the return comes in time; the 1000 ms after it would
    // show a collapse that was not cancelled.
    rig.timeline.advance(200);
    rig.ctl().mouseEntered();
    rig.timeline.advance(1000);
    QVERIFY(rig.expanded());
    QCOMPARE(rig.surface().animations.size(), 1);
    // Entering again while expanded does not animate again.
    QCOMPARE(logCount(QStringLiteral("expand → 800.000000×110.000000")), 1);
}

void TestNotchWindowController::twoCollapseRequestsCollapseOnce()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    rig.ctl().mouseExited();
    rig.timeline.advance(100);
    // The drag state ending asks for a collapse too.
    rig.session.end();
    QCoreApplication::processEvents();
    // The time is now 300. The second request, made at 100, must neither push the collapse back to
    // 400 nor cause a second one.
    rig.timeline.advance(200);
    QVERIFY(!rig.expanded());
    rig.timeline.advance(1000);
    QCOMPARE(logCount(QStringLiteral("collapse → 200.000000×36.000000")), 1);
    QCOMPARE(rig.surface().animations.size(), 2);
}

void TestNotchWindowController::guardKeepsPanelOpenAndChecksAgain()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    rig.pointer->pos = QPointF(400, 50); // inside the expanded frame
    rig.ctl().mouseExited();
    rig.timeline.advance(300);
    QVERIFY(rig.expanded());
    QCOMPARE(logCount(QStringLiteral("collapse guard: mouse still inside — aborting")), 1);
    // No leave comes again; the panel must not stay open once the pointer goes.
    rig.timeline.advance(900);
    QVERIFY(rig.expanded());
    QCOMPARE(logCount(QStringLiteral("collapse guard: mouse still inside — aborting")), 1);
    rig.pointer->pos = QPointF(400, 500);
    rig.timeline.advance(300);
    QVERIFY(!rig.expanded());
    QCOMPARE(logCount(QStringLiteral("collapse → 200.000000×36.000000")), 1);
}

void TestNotchWindowController::guardStopsWhenPointerIsBack()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    rig.pointer->pos = QPointF(400, 50);
    rig.ctl().mouseExited();
    rig.timeline.advance(300);
    rig.ctl().mouseEntered();
    // Entering removes the repeated check as well; otherwise it would close the panel once the
    // pointer position changes below.
    QCOMPARE(rig.timeline.pendingCount(), 0);
    rig.pointer->pos = QPointF(400, 500);
    rig.timeline.advance(2000);
    QVERIFY(rig.expanded());
    // The next leave schedules as usual.
    rig.ctl().mouseExited();
    rig.timeline.advance(300);
    QVERIFY(!rig.expanded());
}

void TestNotchWindowController::globalPointerInNotchExpands()
{
    Rig rig;
    rig.add(kScreenA);
    rig.add(kScreenB, QStringLiteral("B"));
    rig.hub.deliver(GlobalInputHub::Moved, QPointF(600, 10)); // beside the notch
    QVERIFY(!rig.expanded(0));
    // Inside the notch, which spans x 656 to 856. The second controller gets the same delivery but
    // tests it against its own screen.
    rig.hub.deliver(GlobalInputHub::Moved, QPointF(700, 10));
    QVERIFY(rig.expanded(0));
    QVERIFY(!rig.expanded(1));
    // A pending collapse is cancelled by the pointer in the notch.
    rig.ctl(0).mouseExited();
    rig.timeline.advance(100);
    rig.hub.deliver(GlobalInputHub::RightDragged, QPointF(700, 10));
    rig.timeline.advance(1000);
    QVERIFY(rig.expanded(0));
    QCOMPARE(logCount(QStringLiteral("expand → 800.000000×110.000000")), 1);
    // The second screen on its own.
    rig.hub.deliver(GlobalInputHub::OtherDragged, QPointF(1512 + 960, 5));
    QVERIFY(rig.expanded(1));
    // The middle of screen B is 1512 + 960 = 2472, and 400 less gives the left edge 2072.
    QCOMPARE(rig.surface(1).animations.last().first, QRectF(2072, 0, 800, 110));
}

void TestNotchWindowController::stripControlsDoNotExpand()
{
    // The volume button's column at the strip's trailing edge.
    Rig rig;
    rig.add(kScreenA);
    // The controls cover x 826 to 856. The pointer at 838 lies in them, while 776 further down is
    // in the notch but beside them.
    rig.surface().held = QRectF(656 + 170, 0, 30, 36);
    // mouseEntered() takes no position, so the controller has to ask the pointer fake, which is
    // therefore set first.
    rig.pointer->pos = QPointF(656 + 182, 30);
    rig.ctl().mouseEntered();
    rig.hub.deliver(GlobalInputHub::Moved, rig.pointer->pos);
    rig.hub.deliver(GlobalInputHub::Moved, QPointF(656 + 182, 18));
    QVERIFY(!rig.expanded());
    // On to the slide: the panel opens.
    rig.hub.deliver(GlobalInputHub::Moved, QPointF(656 + 120, 18));
    QVERIFY(rig.expanded());
    rig.pointer->pos = QPointF(700, 500);
    rig.ctl().mouseExited();
    rig.timeline.advance(1000);
    QVERIFY(!rig.expanded());
    // Entering elsewhere still opens it at once.
    rig.pointer->pos = QPointF(700, 20);
    rig.ctl().mouseEntered();
    QVERIFY(rig.expanded());
}

void TestNotchWindowController::screenChangeJumpsWithoutAnimation()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    *rig.windows[0].screen = QRectF(0, 0, 1920, 1080);
    rig.ctl().screensChanged();
    // The panel stays expanded and is centred anew: 1920 / 2 - 400 = 560. It moves through
    // setFrame(), so the opening remains the only animation.
    QCOMPARE(rig.surface().jumps, QList<QRectF>{QRectF(560, 0, 800, 110)});
    QCOMPARE(rig.surface().animations.size(), 1);
    QCOMPARE(logCount(QStringLiteral("screens changed — repositioning window")), 1);
}

void TestNotchWindowController::removedScreenDoesNothing()
{
    Rig rig;
    rig.add(kScreenA);
    // From here the screenGeometry callback returns an empty optional, and each of the entry
    // points called below must give up without moving the window or starting a session.
    rig.windows[0].screen->reset();
    rig.ctl().mouseEntered();
    rig.hub.deliver(GlobalInputHub::Moved, QPointF(700, 10));
    rig.ctl().screensChanged();
    rig.watcher.newDrag({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(700, 500));
    QVERIFY(!rig.expanded());
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.surface().animations.isEmpty());
    QVERIFY(rig.surface().jumps.isEmpty());
}

void TestNotchWindowController::closeAndRebuildsKeepThreeRegistrationsPerController()
{
    Rig rig;
    for (int round = 0; round < 20; ++round) {
        // Closes all windows before checking and destroying them. Destruction after close() must
        // neither remove registrations twice nor leave some behind, which the count of 0 below
        // confirms.
        for (auto &w : rig.windows)
            w.controller->close();
        for (auto &w : rig.windows)
            QVERIFY(w.surface->closed);
        rig.windows.clear();
        QCOMPARE(rig.hub.registrationCount(), 0);
        rig.add(kScreenA);
        rig.add(kScreenB);
        rig.add(QRectF(0, 1080, 1280, 800));
        QCOMPARE(rig.hub.registrationCount(), 9);
    }
    // Dropped without close(): the destructor removes its registrations.
    rig.windows.pop_back();
    QCOMPARE(rig.hub.registrationCount(), 6);
    // A closed controller ignores what still reaches it.
    rig.ctl(0).close();
    rig.ctl(0).mouseEntered();
    QVERIFY(!rig.expanded(0));
    QCOMPARE(rig.hub.registrationCount(), 3);
}

void TestNotchWindowController::proactiveExpansionByFirstControllerOnly()
{
    Rig rig;
    rig.add(kScreenA);
    rig.add(kScreenB);
    // A leftover status of an earlier drop, set so that its clearing by the new drag can be seen.
    rig.drop.setLastStatus(QStringLiteral("Zipped 1 file(s)"));
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/a")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/b"))};
    rig.watcher.newDrag(files);
    // Both controllers receive this motion, but it may open one panel only. The point is far from
    // the notch, so hover is not the cause.
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    QVERIFY(rig.expanded(0));
    QVERIFY(rig.ctl(0).isProactivelyExpanded());
    QVERIFY(!rig.expanded(1));
    QVERIFY(!rig.ctl(1).isProactivelyExpanded());
    QVERIFY(rig.session.isDragging());
    QCOMPARE(rig.session.draggedFiles(), files);
    QCOMPARE(rig.drop.lastStatus(), QString());
    QCOMPARE(rig.surface(0).animations.last(), qMakePair(kExpandedA, 220));
    QCOMPARE(logCount(QStringLiteral("global file drag detected (2 file(s)) — proactively expanding")), 1);
    // No "expand →" line for a drag.
    QCOMPARE(logCount(QStringLiteral("expand → 800.000000×110.000000")), 0);
    // Further motion of the same drag changes nothing.
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(120, 500));
    QCOMPARE(logCount(QStringLiteral("global file drag detected (2 file(s)) — proactively expanding")), 1);
}

void TestNotchWindowController::mouseUpOutsideResetsAndCollapses()
{
    Rig rig;
    rig.add(kScreenA);
    rig.add(kScreenB);
    rig.watcher.newDrag({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    // The release falls outside the panel and no dragEntered() came before it, so the drag counts
    // as given up.
    rig.hub.deliver(GlobalInputHub::LeftUp, QPointF(100, 500));
    QCOMPARE(logCount(QStringLiteral("global mouse up — drag ended outside notch, resetting drop state")), 1);
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.session.draggedFiles().isEmpty());
    QVERIFY(!rig.ctl(0).isProactivelyExpanded());
    QCoreApplication::processEvents();
    rig.timeline.advance(299);
    QVERIFY(rig.expanded(0));
    rig.timeline.advance(1);
    QVERIFY(!rig.expanded(0));
    // An ordinary drag later (moving a window) must not bring the old drag
    // back on either screen.
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(2000, 500));
    QVERIFY(!rig.session.isDragging());
    QVERIFY(!rig.expanded(0));
    QVERIFY(!rig.expanded(1));
}

void TestNotchWindowController::dragWithoutNewFilesIsIgnored()
{
    Rig rig;
    rig.add(kScreenA);
    // A left drag with no new drag (moving a window).
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    QVERIFY(!rig.session.isDragging());
    // A text drag: new data, no file.
    rig.watcher.newDrag({});
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    QVERIFY(!rig.session.isDragging());
    QVERIFY(!rig.expanded());
    // Files offered before the controller existed are never new to it.
    Rig late;
    // Comes before add(), so the controller takes the raised serial as its starting point and sees
    // no change later.
    late.watcher.newDrag({QUrl::fromLocalFile(QStringLiteral("/tmp/a"))});
    late.add(kScreenA);
    late.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    QVERIFY(!late.session.isDragging());
}

void TestNotchWindowController::dropOnTileRunsIt()
{
    QTemporaryDir dir;
    const QList<QUrl> files{QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))};
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().dragEntered(files);
    QCOMPARE(logCount(QStringLiteral("drag entered: 1 file(s)")), 1);
    QVERIFY(rig.session.isDragging());
    QVERIFY(rig.expanded());
    QCOMPARE(rig.surface().animations.last(), qMakePair(kExpandedA, 220));
    // Drag points are relative to the window. In the 800 wide panel x 273 lies in the zip tile,
    // 100 in the SendToDevice tile and 600 in the unzip tile.
    rig.ctl().dragUpdated(QPointF(273, 40));
    QCOMPARE(rig.session.hoveredAction(), std::optional<DropActionID>(DropActionID::Zip));
    rig.ctl().dragUpdated(QPointF(100, 40));
    QCOMPARE(rig.session.hoveredAction(), std::optional<DropActionID>(DropActionID::SendToDevice));
    // The tile under the drop wins: SendToDevice is still hovered at this moment, yet unzip runs.
    QVERIFY(rig.ctl().dragPerformed(files, QPointF(600, 40)));
    QCOMPARE(logCount(QStringLiteral("drag performed: 1 file(s) at (600.000000, 40.000000)")), 1);
    QCOMPARE(logCount(QStringLiteral("executing action: unzip on 1 file(s)")), 1);
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.session.draggedFiles().isEmpty());
    QCOMPARE(rig.session.hoveredAction(), std::nullopt);
    // A drop schedules the collapse itself, without waiting for mouseExited().
    QVERIFY(rig.ctl().isCollapsePending());
    QCoreApplication::processEvents();
}

void TestNotchWindowController::dropInNoTileRunsHovered()
{
    Rig rig;
    rig.add(kScreenA);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.ctl().dragEntered(files);
    rig.ctl().dragUpdated(QPointF(273, 40));
    // At x 797 the point is in the window but in no tile, so the action hovered last, zip, is
    // used.
    QVERIFY(rig.ctl().dragPerformed(files, QPointF(797, 40)));
    QCOMPARE(logCount(QStringLiteral("executing action: zip on 1 file(s)")), 1);
    QCoreApplication::processEvents();
}

void TestNotchWindowController::dropWithoutOwnFilesUsesDraggedFiles()
{
    Rig rig;
    rig.add(kScreenA);
    rig.ctl().mouseEntered();
    // Starts the session directly with two files, as the drop below brings an empty list and has
    // to fall back on these.
    rig.session.begin(
        {QUrl::fromLocalFile(QStringLiteral("/nonexistent/a")), QUrl::fromLocalFile(QStringLiteral("/nonexistent/b"))});
    QCOMPARE(rig.ctl().draggedFilesProvider().size(), 2);
    QVERIFY(rig.ctl().dragPerformed({}, QPointF(100, 40)));
    QCOMPARE(logCount(QStringLiteral("drag performed: 2 file(s) at (100.000000, 40.000000)")), 1);
    QCOMPARE(logCount(QStringLiteral("executing action: airDrop on 2 file(s)")), 1);
    QCoreApplication::processEvents();
}

void TestNotchWindowController::dropWithNoFilesAborts()
{
    Rig rig;
    rig.add(kScreenA);
    rig.session.begin({});
    QVERIFY(!rig.ctl().dragPerformed({}, QPointF(100, 40)));
    QCOMPARE(logCount(QStringLiteral("drag performed but no files — aborting")), 1);
    QCOMPARE(brimletLog().count(QStringLiteral("executing action")), 0);
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.ctl().isCollapsePending());
}

void TestNotchWindowController::releaseBeforeDropKeepsWhatTheDropNeeds()
{
    Rig rig;
    rig.add(kScreenA);
    rig.add(kScreenB);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.watcher.newDrag(files);
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    QVERIFY(rig.ctl(0).isProactivelyExpanded());
    rig.ctl(0).dragEntered(files);
    rig.ctl(0).dragUpdated(QPointF(273, 40));
    // On X11 the raw release comes first, then the drop.
    rig.hub.deliver(GlobalInputHub::LeftUp, QPointF(629, 40));
    QCOMPARE(logCount(QStringLiteral("global mouse up — drag ended outside notch, resetting drop state")), 0);
    QVERIFY(rig.session.isDragging());
    QCOMPARE(rig.session.hoveredAction(), std::optional<DropActionID>(DropActionID::Zip));
    // The drop at x 797 hits no tile, so zip can only come from the hovered action that survived
    // the release.
    QVERIFY(rig.ctl(0).dragPerformed(files, QPointF(797, 40)));
    QCOMPARE(logCount(QStringLiteral("executing action: zip on 1 file(s)")), 1);
    QVERIFY(!rig.session.isDragging());
    QCoreApplication::processEvents();
}

void TestNotchWindowController::releaseBeforeDropOnAnotherScreen()
{
    // The first screen opened for the drag, the files go to the second.
    Rig rig;
    rig.add(kScreenA);
    rig.add(kScreenB);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.watcher.newDrag(files);
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    rig.ctl(1).dragEntered(files);
    QVERIFY(rig.expanded(1));
    rig.ctl(1).dragUpdated(QPointF(273, 40));
    // Inside the second panel, whose left edge is at 2072, but outside the first, which therefore
    // treats the drag as ended.
    rig.hub.deliver(GlobalInputHub::LeftUp, QPointF(2072 + 273, 40));
    // The first screen resets the shared state; the drop still runs what
    // the second one hovered.
    QVERIFY(!rig.session.isDragging());
    // The shared session has been reset and x 797 hits no tile, so the second controller needs its
    // own memory of zip to run it.
    QVERIFY(rig.ctl(1).dragPerformed(files, QPointF(797, 40)));
    QCOMPARE(logCount(QStringLiteral("executing action: zip on 1 file(s)")), 1);
    QCoreApplication::processEvents();
}

void TestNotchWindowController::noEnabledActionsRunsNothing()
{
    Rig rig;
    rig.add(kScreenA);
    // With no action enabled there is no tile to hit, so nothing is hovered and the drop has no
    // fallback either.
    rig.drop.settings()->setEnabledActions({});
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.ctl().dragEntered(files);
    rig.ctl().dragUpdated(QPointF(100, 40));
    QCOMPARE(rig.session.hoveredAction(), std::nullopt);
    QVERIFY(!rig.ctl().dragPerformed(files, QPointF(100, 40)));
    QCOMPARE(brimletLog().count(QStringLiteral("executing action")), 0);
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.ctl().isCollapsePending());
}

void TestNotchWindowController::dragExitResetsAndSubscriptionClearsProactive()
{
    Rig rig;
    rig.add(kScreenA);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.watcher.newDrag(files);
    rig.hub.deliver(GlobalInputHub::LeftDragged, QPointF(100, 500));
    rig.ctl().dragEntered(files);
    rig.ctl().dragUpdated(QPointF(100, 40));
    rig.ctl().dragExited();
    QCOMPARE(logCount(QStringLiteral("drag exited")), 1);
    QVERIFY(!rig.session.isDragging());
    QVERIFY(rig.session.draggedFiles().isEmpty());
    QCOMPARE(rig.session.hoveredAction(), std::nullopt);
    // Reset later, by the subscription to the drag state.
    QVERIFY(rig.ctl().isProactivelyExpanded());
    // QTRY_VERIFY runs the real event loop until the flag clears. The manual timeline stands still
    // meanwhile, so the collapse needs the advance below.
    QTRY_VERIFY(!rig.ctl().isProactivelyExpanded());
    rig.timeline.advance(300);
    QVERIFY(!rig.expanded());
    QCOMPARE(logCount(QStringLiteral("collapse → 200.000000×36.000000")), 1);
}

void TestNotchWindowController::dropDuringExpansionHitsFinalTiles()
{
    // The window is still 600 wide and centred when the drop comes: the
    // point is measured against the tiles of the expanded window.
    Rig rig;
    rig.add(kScreenA);
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/nonexistent/a"))};
    rig.ctl().dragEntered(files);
    // The fake jumps to its target at once, so the half-way frame is put in by hand.
    rig.surface().frame = QRectF(456, 0, 600, 90);
    // The frame starts at 456, so the global x is 456 + 173 = 629, and 629 - 356 = 273 in the
    // expanded panel, which is the zip tile.
    QVERIFY(rig.ctl().dragPerformed(files, QPointF(173, 40))); // expanded x 273
    QCOMPARE(logCount(QStringLiteral("executing action: zip on 1 file(s)")), 1);
    QCoreApplication::processEvents();
}

QTEST_GUILESS_MAIN(TestNotchWindowController)
#include "tst_notchwindowcontroller.moc"
