#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QUrl>

#include <functional>

// The root item of an overlay window: the pointer's enter and leave (fed by
// the window) and the drag destination for local files. Text-only drags
// are refused and reach no callback. Empty callbacks are skipped.
class TrackingView : public QQuickItem
{
    Q_OBJECT
public:
    explicit TrackingView(QQuickItem *parent = nullptr);

    std::function<void()> onMouseEntered;
    std::function<void()> onMouseExited;
    std::function<void(const QList<QUrl> &)> onDragEntered;
    std::function<void(const QPointF &)> onDragUpdated;
    std::function<void()> onDragExited;
    // Returns whether an action ran; the drag source hears success only then.
    std::function<bool(const QList<QUrl> &, const QPointF &)> onDragPerformed;
    std::function<QList<QUrl>()> draggedFilesProvider;

    void mouseEntered();
    void mouseExited();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
};
