/*
 * Holds the state of one file drag and moves it through begin, hover and an end. Each transition
 * goes through the private setters, which write the field before they signal, so a slot reading
 * the getter sees the new value.
 */
#include "DragSession.h"

DragSession::DragSession(QObject *parent)
    : QObject(parent)
{
}

QString DragSession::hoveredActionRaw() const
{
    return m_hoveredAction ? DropActions::rawValue(*m_hoveredAction) : QString();
}

void DragSession::begin(const QList<QUrl> &files)
{
    // Files first: a slot on isDraggingChanged finds them in place.
    setDraggedFiles(files);
    setIsDragging(true);
}

void DragSession::hover(std::optional<DropActionID> action)
{
    setHoveredAction(action);
}

void DragSession::end()
{
    setIsDragging(false);
    setDraggedFiles({});
    setHoveredAction(std::nullopt);
}

void DragSession::endWithoutFiles()
{
    setIsDragging(false);
    setHoveredAction(std::nullopt);
}

void DragSession::setIsDragging(bool v)
{
    m_isDragging = v;
    Q_EMIT isDraggingChanged();
}

void DragSession::setDraggedFiles(const QList<QUrl> &files)
{
    m_draggedFiles = files;
    Q_EMIT draggedFilesChanged();
}

void DragSession::setHoveredAction(std::optional<DropActionID> action)
{
    m_hoveredAction = action;
    Q_EMIT hoveredActionChanged();
}
