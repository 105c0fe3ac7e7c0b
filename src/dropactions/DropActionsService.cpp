#include "DropActionsService.h"

#include "Log.h"

DropActionsService::DropActionsService(QObject *parent)
    : QObject(parent)
{
}

void DropActionsService::setIsDragging(bool v)
{
    m_isDragging = v;
    Q_EMIT isDraggingChanged();
}

void DropActionsService::setDraggedFiles(const QList<QUrl> &files)
{
    m_draggedFiles = files;
    Q_EMIT draggedFilesChanged();
}

void DropActionsService::setHoveredAction(std::optional<DropActionID> action)
{
    m_hoveredAction = action;
    Q_EMIT hoveredActionChanged();
}

QString DropActionsService::hoveredActionRaw() const
{
    return m_hoveredAction ? DropActions::rawValue(*m_hoveredAction) : QString();
}

void DropActionsService::setLastStatus(const QString &status)
{
    m_lastStatus = status;
    Q_EMIT lastStatusChanged();
}

void DropActionsService::setEnabledActions(const QList<DropActionID> &actions)
{
    m_enabledActions = actions;
    Q_EMIT enabledActionsChanged();
}

QStringList DropActionsService::enabledActionsRaw() const
{
    QStringList raw;
    for (DropActionID id : m_enabledActions)
        raw.append(DropActions::rawValue(id));
    return raw;
}

void DropActionsService::perform(DropActionID action, const QList<QUrl> &files)
{
    qCInfo(lcDropActions).noquote() << "perform" << DropActions::rawValue(action) << "on" << files.size() << "file(s)";
}
