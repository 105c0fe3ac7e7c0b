/*
 * Turns pointer, drag and drop events for one overlay window into growing and shrinking it. Events
 * come from the window's own callbacks and from the global input hub, and both routes end in the
 * same few calls that set the expanded flag and animate the surface. Shrinking after a leave or a
 * drag goes through one delayed task, which looks at the pointer again before it acts. Drag state
 * is kept twice, in the session shared through the services and in members here, because a global
 * release and the window's drop can arrive in either order. Once closed, the event handlers return
 * without acting.
 */
#include "NotchWindowController.h"

#include "DragSession.h"
#include "DragWatcher.h"
#include "DropActionsService.h"
#include "DropRowGeometry.h"
#include "GlobalInputHub.h"
#include "Log.h"
#include "NotchState.h"
#include "OverlayGeometry.h"
#include "OverlayNotice.h"
#include "OverlaySurface.h"
#include "Scheduler.h"

namespace {
void logInfo(const QString &text)
{
    qCInfo(lcWindowController).noquote() << text;
}
void logDebug(const QString &text)
{
    qCDebug(lcWindowController).noquote() << text;
}
} // namespace

NotchWindowController::NotchWindowController(const NotchWindowConfig &config, const NotchServices &services,
                                             Platform platform, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_services(services)
    , m_platform(std::move(platform))
    , m_state(new NotchState(this))
    , m_notice(new OverlayNotice(services.dropService, OverlayNotice::kDurationMs, this))
{
    // Later code uses the scheduler without a null test, so a Platform that brings none gets the
    // timer one here.
    if (!m_platform.scheduler)
        m_platform.scheduler = std::make_unique<TimerScheduler>();
    // A drag serial already current now counts as seen, so only a later change of it can expand
    // this window.
    if (m_platform.dragWatcher)
        m_lastDragSerial = m_platform.dragWatcher->dragSerial();

    // collapsedRect() dereferences the screen geometry, so it is called only when there is one;
    // otherwise the window starts at the origin in the notch's size.
    const std::optional<QRectF> screen = m_platform.screenGeometry ? m_platform.screenGeometry() : std::nullopt;
    const QRectF collapsed = screen ? collapsedRect() : QRectF(0, 0, m_config.notchWidth, m_config.notchHeight);
    if (m_platform.createSurface)
        m_surface = m_platform.createSurface(this, collapsed);

    // The callbacks capture this, so their tokens are kept and must be removed before the
    // controller goes.
    if (GlobalInputHub *hub = m_platform.inputHub) {
        m_globalDragMonitor = hub->add(this, GlobalInputHub::LeftDragged,
                                       [this](GlobalInputHub::Event, const QPointF &) { globalLeftDragged(); });
        m_globalMouseUpMonitor =
            hub->add(this, GlobalInputHub::LeftUp, [this](GlobalInputHub::Event, const QPointF &) { globalLeftUp(); });
        // A left drag is registered here as well as above: there it may be a file drag, here it is
        // just pointer movement.
        m_globalMouseMonitor = hub->add(this,
                                        GlobalInputHub::Moved | GlobalInputHub::LeftDragged
                                            | GlobalInputHub::RightDragged | GlobalInputHub::OtherDragged,
                                        [this](GlobalInputHub::Event, const QPointF &pos) { globalMouseEvent(pos); });
    }

    if (DragSession *session = dragSession()) {
        // Queued: the collapse is decided once the transition has finished.
        m_isDraggingConnection = connect(
            session, &DragSession::isDraggingChanged, this,
            [this, session] {
                // By the time this queued call runs another drag may have begun, and its expansion
                // must not be undone.
                if (m_closed || session->isDragging())
                    return;
                m_proactivelyExpanded = false;
                scheduleCollapse();
            },
            Qt::QueuedConnection);
    }

    logInfo(QString::asprintf("NotchWindowController created for screen \"%s\" width=%f height=%f",
                              qUtf8Printable(m_platform.screenName), m_config.notchWidth, m_config.notchHeight));
    if (m_surface)
        m_surface->showFront();
    if (!m_config.startNotice.isEmpty())
        m_notice->show(m_config.startNotice);
}

NotchWindowController::~NotchWindowController()
{
    // Covers destruction without close(); after close() the tokens and the task id are already 0
    // and nothing is left to undo.
    removeHubRegistrations();
    if (m_collapseWork)
        m_platform.scheduler->cancel(m_collapseWork);
}

void NotchWindowController::close()
{
    if (m_closed)
        return;
    // Set before the rest, so a handler that is called back while the surface closes returns
    // early.
    m_closed = true;
    cancelCollapseWork();
    removeHubRegistrations();
    disconnect(m_isDraggingConnection);
    if (m_surface)
        m_surface->close();
}

void NotchWindowController::removeHubRegistrations()
{
    // A token of 0 means not registered. Resetting each one lets close() and the destructor both
    // run this without removing a registration twice.
    if (GlobalInputHub *hub = m_platform.inputHub) {
        for (int *token : {&m_globalDragMonitor, &m_globalMouseUpMonitor, &m_globalMouseMonitor}) {
            if (*token)
                hub->remove(*token);
            *token = 0;
        }
    }
}

// Gate for the methods that move the window. It asks for the screen geometry afresh on each call,
// so the controller stops acting once its screen is gone.
bool NotchWindowController::canAct() const
{
    return !m_closed && m_surface && m_platform.screenGeometry && m_platform.screenGeometry().has_value();
}

// Dereferences the geometry unchecked, as expandedRect() does: call either only after canAct() or
// another test that the screen exists.
QRectF NotchWindowController::collapsedRect() const
{
    return OverlayGeometry::collapsedRect(*m_platform.screenGeometry(), m_config.notchWidth, m_config.notchHeight);
}

QRectF NotchWindowController::expandedRect() const
{
    return OverlayGeometry::expandedRect(*m_platform.screenGeometry(), m_config.expandedTopPadding);
}

// Does not test whether the window is already expanded, so a repeated call raises and animates it
// again; the hover handlers check the flag first.
void NotchWindowController::expand()
{
    if (!canAct())
        return;
    const QRectF target = expandedRect();
    logInfo(QString::asprintf("expand → %f×%f", target.width(), target.height()));
    m_state->setIsExpanded(true);
    m_surface->showFront();
    animateWindow(target, expandDurationMs);
}

void NotchWindowController::collapse()
{
    if (!canAct())
        return;
    logInfo(QString::asprintf("collapse → %f×%f", m_config.notchWidth, m_config.notchHeight));
    m_state->setIsExpanded(false);
    animateWindow(collapsedRect(), collapseDurationMs);
}

// Leaves an expanded window alone, so a drag that is first seen globally and then enters the
// window animates it once. It grows in the 220 ms of a collapse, not the 280 ms of a hover.
void NotchWindowController::expandForDrag()
{
    if (!canAct() || m_state->isExpanded())
        return;
    m_state->setIsExpanded(true);
    m_surface->showFront();
    animateWindow(expandedRect(), collapseDurationMs);
}

void NotchWindowController::animateWindow(const QRectF &target, int durationMs)
{
    if (!m_surface)
        return;
    // Formatted only when someone reads it: this runs at every hover.
    if (lcWindowController().isDebugEnabled())
        logDebug(QString::asprintf("animate to %f×%f in %fs", target.width(), target.height(), durationMs / 1000.0));
    m_surface->animateFrame(target, durationMs);
}

// Two leaves at 0 ms and 200 ms therefore give one task at 300 ms, not at 500 ms.
void NotchWindowController::scheduleCollapse()
{
    // One pending collapse at most: the earlier deadline stays.
    if (m_closed || m_collapseWork)
        return;
    m_collapseWork = m_platform.scheduler->schedule(collapseDelayMs, [this] {
        // Cleared before the work runs, because the work may store a new id, and a finished task
        // must not look pending.
        m_collapseWork = 0;
        runCollapseWork();
    });
}

void NotchWindowController::runCollapseWork()
{
    if (!canAct()) {
        m_guardRechecking = false;
        return;
    }
    // Tests the frame as it is now, even halfway through an animation. Without a pointer locator
    // the pointer counts as outside and the window collapses.
    const bool inside = m_platform.pointer && m_surface->frame().contains(m_platform.pointer->position());
    if (inside) {
        if (!m_guardRechecking)
            logDebug(QStringLiteral("collapse guard: mouse still inside — aborting"));
        // No leave may follow (it came during a grab or the animation), so
        // look again until the pointer is over the window or gone.
        m_guardRechecking = true;
        m_collapseWork = m_platform.scheduler->schedule(collapseDelayMs, [this] {
            m_collapseWork = 0;
            runCollapseWork();
        });
        return;
    }
    m_guardRechecking = false;
    collapse();
}

// Ends the recheck loop too, since each round of it is stored under the same id.
void NotchWindowController::cancelCollapseWork()
{
    if (m_collapseWork)
        m_platform.scheduler->cancel(m_collapseWork);
    m_collapseWork = 0;
    m_guardRechecking = false;
}

void NotchWindowController::mouseEntered()
{
    if (m_closed)
        return;
    logDebug(QStringLiteral("mouse entered — expanding"));
    // Cancelled even when no expansion follows, so returning to an open window keeps it open.
    cancelCollapseWork();
    if (canAct() && !m_state->isExpanded() && !hoverHeld())
        expand();
}

bool NotchWindowController::hoverHeld() const
{
    return m_surface && m_platform.pointer && m_surface->holdsHoverAt(m_platform.pointer->position());
}

void NotchWindowController::mouseExited()
{
    if (m_closed)
        return;
    logDebug(QStringLiteral("mouse exited — scheduling collapse"));
    if (m_surface)
        scheduleCollapse();
}

// Tests the fixed notch rectangle, not the current frame: over an expanded window, movement below
// the notch neither cancels a collapse nor expands.
void NotchWindowController::globalMouseEvent(const QPointF &globalPos)
{
    if (!canAct())
        return;
    if (!collapsedRect().contains(globalPos))
        return;
    cancelCollapseWork();
    if (!m_state->isExpanded() && !m_surface->holdsHoverAt(globalPos))
        expand();
}

void NotchWindowController::globalLeftDragged()
{
    DragSession *session = dragSession();
    DragWatcher *watcher = m_platform.dragWatcher;
    if (!canAct() || !session || !watcher)
        return;
    // Recorded before the state test, so a window that stood aside while
    // another one showed this drag never takes it for a new one later.
    const quint64 count = watcher->dragSerial();
    // With 4 stored and 5 read, the drag is new; the next movement of the same drag reads 5 again
    // and stops at the test below.
    const bool isNew = count != m_lastDragSerial;
    m_lastDragSerial = count;
    if (m_proactivelyExpanded || session->isDragging() || !isNew)
        return;
    const QList<QUrl> files = watcher->fileUrls();
    if (files.isEmpty())
        return;
    if (lcWindowController().isDebugEnabled())
        logDebug(
            QString::asprintf("global file drag detected (%ld file(s)) — proactively expanding", long(files.size())));
    m_proactivelyExpanded = true;
    cancelCollapseWork();
    beginDrag(files);
    expandForDrag();
}

void NotchWindowController::globalLeftUp()
{
    DragSession *session = dragSession();
    if (!canAct() || !session)
        return;
    // Marks whatever drag ended with this release as seen, so the next press and movement do not
    // mistake its serial for a new drag.
    if (m_platform.dragWatcher)
        m_lastDragSerial = m_platform.dragWatcher->dragSerial();
    if (!m_proactivelyExpanded)
        return;
    m_proactivelyExpanded = false;
    // The release can reach us before the drop reaches the window: a drag
    // over this window ends with its drop or its exit, not here.
    if (m_dragInside)
        return;
    // Only a drag this window expanded for gets here, so one window alone ends the shared session
    // for it.
    if (session->isDragging()) {
        logDebug(QStringLiteral("global mouse up — drag ended outside notch, resetting drop state"));
        session->end();
        scheduleCollapse();
    }
}

void NotchWindowController::dragEntered(const QList<QUrl> &files)
{
    DragSession *session = dragSession();
    if (m_closed || !session)
        return;
    logInfo(QString::asprintf("drag entered: %ld file(s)", long(files.size())));
    cancelCollapseWork();
    m_dragInside = true;
    m_dragFiles = files;
    // No tile counts as hovered until the first dragUpdated() of this drag.
    m_dragHovered.reset();
    beginDrag(files);
    expandForDrag();
}

void NotchWindowController::dragUpdated(const QPointF &point)
{
    DragSession *session = dragSession();
    if (m_closed || !session)
        return;
    // Empty when the point is on no tile, and passed on as such, so an earlier tile does not stay
    // hovered.
    m_dragHovered = dropAction(expandedX(point));
    session->hover(m_dragHovered);
}

void NotchWindowController::dragExited()
{
    DragSession *session = dragSession();
    if (m_closed || !session)
        return;
    logDebug(QStringLiteral("drag exited"));
    m_dragInside = false;
    m_dragHovered.reset();
    m_dragFiles.clear();
    session->end();
    scheduleCollapse();
}

bool NotchWindowController::dragPerformed(const QList<QUrl> &files, const QPointF &point)
{
    DragSession *session = dragSession();
    DropActionsService *drop = m_services.dropService;
    if (m_closed || !session)
        return false;
    // The file list is taken from the drop itself, then the shared session, then the copy made on
    // entry; the first that is not empty wins.
    QList<QUrl> list = files;
    if (list.isEmpty())
        list = session->draggedFiles();
    if (list.isEmpty())
        list = m_dragFiles;
    // Must be read before the resets below and before the session ends. This window's own tile
    // goes before the shared one.
    const std::optional<DropActionID> hovered = m_dragHovered ? m_dragHovered : session->hoveredAction();
    m_dragInside = false;
    m_dragHovered.reset();
    m_dragFiles.clear();

    logInfo(QString::asprintf("drag performed: %ld file(s) at (%f, %f)", long(list.size()), point.x(), point.y()));
    if (list.isEmpty()) {
        qCWarning(lcWindowController).noquote() << QStringLiteral("drag performed but no files — aborting");
        m_proactivelyExpanded = false;
        session->endWithoutFiles();
        scheduleCollapse();
        return false;
    }

    // The release point decides; the last hovered tile counts only when that point hits none.
    std::optional<DropActionID> action = dropAction(expandedX(point));
    if (!action)
        action = hovered;
    if (action) {
        logInfo(QString::asprintf("executing action: %s on %ld file(s)", qUtf8Printable(DropActions::rawValue(*action)),
                                  long(list.size())));
        // Runs after this handler has reset the drag state.
        const DropActionID id = *action;
        // The service is the context object, so the call is dropped if the service is destroyed
        // first. The id and list are captured by value because the drag state is cleared by then.
        QMetaObject::invokeMethod(
            drop, [drop, id, list] { drop->perform(id, list); }, Qt::QueuedConnection);
    }
    m_proactivelyExpanded = false;
    session->end();
    scheduleCollapse();
    // True means an action was queued; its outcome is not known yet.
    return action.has_value();
}

QList<QUrl> NotchWindowController::draggedFilesProvider() const
{
    const DragSession *session = dragSession();
    return session ? session->draggedFiles() : QList<QUrl>();
}

DragSession *NotchWindowController::dragSession() const
{
    // Without actions to run, drags are left alone.
    return m_services.dropService ? m_services.dragSession : nullptr;
}

// Uses both services without a test, so callers must first have got a session from dragSession(),
// which returns one only when the drop service exists too.
void NotchWindowController::beginDrag(const QList<QUrl> &files)
{
    // A new drag hides the last action's status.
    m_services.dragSession->begin(files);
    m_services.dropService->setLastStatus(QString());
}

std::optional<DropActionID> NotchWindowController::dropAction(double x) const
{
    if (!m_services.dropService)
        return std::nullopt;
    const QList<DropActionID> enabled = m_services.dropService->settings()->enabledActions();
    // The row is measured at its full 800 width even while the window is still growing, so x must
    // already be in expanded coordinates.
    const std::optional<int> index = DropRow::hitTest(x, int(enabled.size()), OverlayGeometry::expandedWidth);
    if (!index)
        return std::nullopt;
    return enabled.at(*index);
}

// On a screen 1920 wide at x 0, a 200 wide collapsed window starts at 860 and the expanded one at
// 560, so x = 10 becomes 10 + 860 - 560 = 310.
double NotchWindowController::expandedX(const QPointF &point) const
{
    if (!canAct())
        return point.x();
    return point.x() + m_surface->frame().x() - expandedRect().x();
}

void NotchWindowController::screensChanged()
{
    logInfo(QStringLiteral("screens changed — repositioning window"));
    if (!canAct())
        return;
    // Takes the rectangle from the flag, not from the current frame, so a window caught in
    // mid-animation lands on its final place.
    m_surface->setFrame(m_state->isExpanded() ? expandedRect() : collapsedRect());
}
