#pragma once

#include "DragWatcher.h"
#include "DropActionID.h"
#include "GlobalInputHub.h"
#include "NotchServices.h"
#include "NotchWindowControllerFactory.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class NotchState;
class OverlayNotice;
class OverlaySurface;
class PointerLocator;
class Scheduler;

// One overlay window's behaviour: hover expand and collapse, the global
// pointer, file drags seen anywhere and drops on the window. It talks to
// the window and the desktop only through the seams in Platform, so every
// path runs in tests without a display.
class NotchWindowController : public QObject, public OverlayController
{
    Q_OBJECT
public:
    static constexpr int expandDurationMs = 280;
    static constexpr int collapseDurationMs = 220;
    static constexpr int collapseDelayMs = 300;

    struct Platform {
        // The screen's full geometry; empty once the screen is gone.
        std::function<std::optional<QRectF>()> screenGeometry;
        QString screenName;
        // Builds the window at the collapsed rectangle, after the state exists.
        std::function<std::unique_ptr<OverlaySurface>(NotchWindowController *, const QRectF &)> createSurface;
        std::unique_ptr<Scheduler> scheduler;
        std::shared_ptr<PointerLocator> pointer;
        QPointer<GlobalInputHub> inputHub;
        QPointer<DragWatcher> dragWatcher;
    };

    NotchWindowController(const NotchWindowConfig &config, const NotchServices &services, Platform platform,
                          QObject *parent = nullptr);
    ~NotchWindowController() override;

    void close() override;

    NotchState *notchState() const { return m_state; }
    OverlayNotice *notice() const { return m_notice; }
    const NotchWindowConfig &config() const { return m_config; }
    const NotchServices &services() const { return m_services; }

    void expand();
    void collapse();
    void scheduleCollapse();
    void animateWindow(const QRectF &target, int durationMs);

    // From the window: the pointer entered or left it.
    void mouseEntered();
    void mouseExited();
    // From the window's drag destination (local file URLs only).
    void dragEntered(const QList<QUrl> &files);
    void dragUpdated(const QPointF &point);
    void dragExited();
    // Returns whether an action was started.
    bool dragPerformed(const QList<QUrl> &files, const QPointF &point);
    QList<QUrl> draggedFilesProvider() const;

    // The tile under x, 0 at the expanded window's left edge.
    std::optional<DropActionID> dropAction(double x) const;

    // The screen's geometry changed: jump to the current face's rectangle.
    void screensChanged();

    bool isProactivelyExpanded() const { return m_proactivelyExpanded; }
    bool isCollapsePending() const { return m_collapseWork != 0; }
    bool isClosed() const { return m_closed; }

private:
    void globalMouseEvent(const QPointF &globalPos);
    void globalLeftDragged();
    void globalLeftUp();
    void runCollapseWork();
    void cancelCollapseWork();
    void expandForDrag();
    // The shared drag, null when there are no actions to drop on.
    DragSession *dragSession() const;
    void beginDrag(const QList<QUrl> &files);
    void removeHubRegistrations();
    bool canAct() const;
    // The pointer is over a control of the strip (its volume button, or
    // the volume slider), which hovering must leave usable.
    bool hoverHeld() const;
    QRectF collapsedRect() const;
    QRectF expandedRect() const;
    // x in the window's coordinates, moved to the expanded window's, so a
    // drop during the expansion hits the tile that will be under it.
    double expandedX(const QPointF &point) const;

    NotchWindowConfig m_config;
    NotchServices m_services;
    Platform m_platform;
    NotchState *m_state;
    OverlayNotice *m_notice;
    std::unique_ptr<OverlaySurface> m_surface;
    int m_collapseWork = 0;
    // The collapse guard found the pointer inside and is checking again.
    bool m_guardRechecking = false;
    int m_globalDragMonitor = 0;
    int m_globalMouseUpMonitor = 0;
    int m_globalMouseMonitor = 0;
    QMetaObject::Connection m_isDraggingConnection;
    bool m_proactivelyExpanded = false;
    quint64 m_lastDragSerial = 0;
    // A drag is over this window (entered, not yet exited or dropped), with
    // what its drop needs, kept here because a global button release may
    // reset the shared drag state before the drop arrives.
    bool m_dragInside = false;
    std::optional<DropActionID> m_dragHovered;
    QList<QUrl> m_dragFiles;
    bool m_closed = false;
};
