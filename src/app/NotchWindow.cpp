#include "NotchWindow.h"

#include "BottomRoundedPath.h"
#include "TrackingView.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegion>
#include <QSurfaceFormat>

#include <utility>

NotchWindow::NotchWindow(const QRectF &frame, bool shapeToOutline, double outlineRadius)
    : m_trackingView(new TrackingView(contentItem()))
    , m_shapeToOutline(shapeToOutline)
    , m_outlineRadius(outlineRadius)
{
    setTitle(QStringLiteral("Brimlet overlay"));
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::Tool
             | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    if (shapeToOutline) {
        // Without a compositor the screen shows a pixel's colour and drops
        // its alpha, so a transparent pixel is black there: an opaque black
        // surface shows the same and is not cleared again before each frame.
        setColor(Qt::black);
    } else {
        QSurfaceFormat format = requestedFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        setColor(Qt::transparent);
    }

    auto fill = [this] { m_trackingView->setSize(contentItem()->size()); };
    connect(contentItem(), &QQuickItem::widthChanged, m_trackingView, fill);
    connect(contentItem(), &QQuickItem::heightChanged, m_trackingView, fill);

    // Ease in and out: slow at both ends, fastest in the middle.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_animation.setEasingCurve(curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyFrame(value.toRectF()); });

    connect(this, &QQuickWindow::frameSwapped, this, [this] { m_shownSize = size(); });

    applyFrame(frame);
}

NotchWindow::~NotchWindow()
{
    m_animation.stop();
    // The views go before the engine they came from.
    delete m_trackingView;
}

QRectF NotchWindow::frame() const
{
    return QRectF(geometry());
}

void NotchWindow::applyFrame(const QRectF &f)
{
    setGeometry(QRect(qRound(f.x()), qRound(f.y()), qMax(1, qRound(f.width())), qMax(1, qRound(f.height()))));
    m_trackingView->setSize(QSizeF(geometry().size()));
}

void NotchWindow::setFrame(const QRectF &f)
{
    m_animation.stop();
    applyFrame(f);
}

void NotchWindow::animateFrame(const QRectF &target, int durationMs)
{
    m_animation.stop();
    m_animation.setStartValue(frame());
    m_animation.setEndValue(target);
    m_animation.setDuration(durationMs);
    m_animation.start();
}

void NotchWindow::showFront()
{
    if (!isVisible())
        show();
    // Override-redirect windows keep their place in the stack; lift it
    // above windows mapped since (other platforms cannot restack).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        raise();
}

bool NotchWindow::holdsHoverAt(const QPointF &globalPos) const
{
    return m_hoverHoldRect.contains(globalPos - QPointF(geometry().topLeft()));
}

void NotchWindow::setHoverHoldRect(const QRectF &rect)
{
    if (rect == m_hoverHoldRect)
        return;
    m_hoverHoldRect = rect;
    Q_EMIT hoverHoldRectChanged();
}

void NotchWindow::close()
{
    m_animation.stop();
    QQuickWindow::close();
}

bool NotchWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_trackingView->mouseEntered();
        break;
    case QEvent::Leave:
        m_trackingView->mouseExited();
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

void NotchWindow::mousePressEvent(QMouseEvent *event)
{
    // Where no tray shows the menu, a right-click on the overlay does.
    if (event->button() == Qt::RightButton && m_rightClick) {
        m_rightClick(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QQuickWindow::mousePressEvent(event);
}

void NotchWindow::resizeEvent(QResizeEvent *event)
{
    QQuickWindow::resizeEvent(event);
    updateShape();
}

void NotchWindow::exposeEvent(QExposeEvent *event)
{
    // Each resize of the frame's animation brings an Expose, which Qt Quick
    // renders at once; the update the same animation tick asked for then
    // renders again with nothing changed. Leave the frame to that update,
    // which repaints all of a window whose size changed since its last frame.
    const bool exposed = isExposed();
    const bool resized = m_animation.state() == QAbstractAnimation::Running && size() != m_shownSize;
    const bool wasExposed = std::exchange(m_wasExposed, exposed);
    if (exposed && wasExposed && resized) {
        requestUpdate();
        return;
    }
    QQuickWindow::exposeEvent(event);
}

void NotchWindow::setOutlineRadius(double radius)
{
    m_outlineRadius = radius;
    updateShape();
}

void NotchWindow::updateShape()
{
    if (!m_shapeToOutline)
        return;
    const QPainterPath path = bottomRoundedPath(QRectF(QPointF(0, 0), QSizeF(size())), m_outlineRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}
