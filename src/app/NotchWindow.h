#pragma once

#include "OverlaySurface.h"

#include <QPoint>
#include <QQuickWindow>
#include <QSize>
#include <QVariantAnimation>

#include <functional>

class TrackingView;

// The overlay's window: frameless, above normal windows, on every
// workspace, in no taskbar or pager, never focused (override-redirect on
// X11). Transparent where a compositor draws it, else shaped to its outline.
class NotchWindow : public QQuickWindow, public OverlaySurface
{
    Q_OBJECT
    // Window coordinates of the collapsed face's controls, which hovering
    // does not expand; set by the strip while it shows, empty for none.
    Q_PROPERTY(QRectF hoverHoldRect READ hoverHoldRect WRITE setHoverHoldRect NOTIFY hoverHoldRectChanged)
public:
    NotchWindow(const QRectF &frame, bool shapeToOutline, double outlineRadius);
    ~NotchWindow() override;

    TrackingView *trackingView() const { return m_trackingView; }
    void setRightClickHandler(std::function<void(const QPoint &)> handler) { m_rightClick = std::move(handler); }
    // Radius of the bottom corners the window is shaped to.
    void setOutlineRadius(double radius);

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    void animateFrame(const QRectF &target, int durationMs) override;
    void showFront() override;
    void close() override;
    bool holdsHoverAt(const QPointF &globalPos) const override;

    QRectF hoverHoldRect() const { return m_hoverHoldRect; }
    void setHoverHoldRect(const QRectF &rect);

Q_SIGNALS:
    void hoverHoldRectChanged();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void applyFrame(const QRectF &frame);
    void updateShape();

    TrackingView *m_trackingView;
    QVariantAnimation m_animation;
    std::function<void(const QPoint &)> m_rightClick;
    bool m_wasExposed = false;
    QSize m_shownSize;
    bool m_shapeToOutline;
    double m_outlineRadius;
    QRectF m_hoverHoldRect;
};
