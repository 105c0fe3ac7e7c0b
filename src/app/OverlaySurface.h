#pragma once

#include <QPointF>
#include <QRectF>

// What the overlay window offers its controller.
class OverlaySurface
{
public:
    virtual ~OverlaySurface() = default;
    // The window's current frame, mid-animation included (global coordinates).
    virtual QRectF frame() const = 0;
    // Moves the window at once, stopping any animation.
    virtual void setFrame(const QRectF &frame) = 0;
    // Animates the frame with the ease-in-ease-out curve.
    virtual void animateFrame(const QRectF &target, int durationMs) = 0;
    // Shows the window above others, without activating it.
    virtual void showFront() = 0;
    virtual void close() = 0;
    // A control of the collapsed face is under this global point, so the
    // pointer there must not open the panel.
    virtual bool holdsHoverAt(const QPointF &globalPos) const
    {
        (void)globalPos;
        return false;
    }
};

// The pointer's position on the desktop (global coordinates).
class PointerLocator
{
public:
    virtual ~PointerLocator() = default;
    virtual QPointF position() const = 0;
};
