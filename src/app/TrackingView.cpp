/*
 * Translates Qt Quick's drag events into plain callbacks with file lists and points, and passes on
 * the enter and leave the window reports. A drag is accepted at entry only if it carries local
 * files; the drop's answer depends on what the callback returns.
 */
#include "TrackingView.h"

#include "UriList.h"

#include <QMimeData>

TrackingView::TrackingView(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag Qt sends the item no drag events at all.
    setFlag(ItemAcceptsDrops, true);
}

void TrackingView::mouseEntered()
{
    if (onMouseEntered)
        onMouseEntered();
}

void TrackingView::mouseExited()
{
    if (onMouseExited)
        onMouseExited();
}

void TrackingView::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> files = event->mimeData() ? UriList::localFiles(event->mimeData()->urls()) : QList<QUrl>();
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    if (onDragEntered)
        onDragEntered(files);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TrackingView::dragMoveEvent(QDragMoveEvent *event)
{
    if (onDragUpdated)
        onDragUpdated(event->position());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TrackingView::dragLeaveEvent(QDragLeaveEvent *)
{
    if (onDragExited)
        onDragExited();
}

void TrackingView::dropEvent(QDropEvent *event)
{
    QList<QUrl> files = event->mimeData() ? UriList::localFiles(event->mimeData()->urls()) : QList<QUrl>();
    // The drop itself may bring no usable URLs; the provider's files then stand in. If that list
    // is empty too, the callback still runs and decides.
    if (files.isEmpty() && draggedFilesProvider)
        files = draggedFilesProvider();
    const bool ran = onDragPerformed && onDragPerformed(files, event->position());
    if (ran) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TrackingView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    // Qt's own geometry handling must run as well, or anchors and change signals would miss the
    // new size.
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The root view always fills the window.
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children)
        child->setSize(newGeometry.size());
}
