#pragma once

#include "DropActionID.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// Everything that happens when files are dragged onto the notch: the drag
// state the window controllers write, the last action's status text, and
// the user's drop-action settings. Every assignment notifies, equal or not.
class DropActionsService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDragging READ isDragging WRITE setIsDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(QList<QUrl> draggedFiles READ draggedFiles WRITE setDraggedFiles NOTIFY draggedFilesChanged)
    // Raw string of the hovered action, empty when none.
    Q_PROPERTY(QString hoveredActionRaw READ hoveredActionRaw NOTIFY hoveredActionChanged)
    Q_PROPERTY(QString lastStatus READ lastStatus WRITE setLastStatus NOTIFY lastStatusChanged)
    Q_PROPERTY(QStringList enabledActionsRaw READ enabledActionsRaw NOTIFY enabledActionsChanged)

public:
    explicit DropActionsService(QObject *parent = nullptr);

    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool v);
    QList<QUrl> draggedFiles() const { return m_draggedFiles; }
    void setDraggedFiles(const QList<QUrl> &files);
    std::optional<DropActionID> hoveredAction() const { return m_hoveredAction; }
    void setHoveredAction(std::optional<DropActionID> action);
    QString hoveredActionRaw() const;
    QString lastStatus() const { return m_lastStatus; }
    void setLastStatus(const QString &status);

    QList<DropActionID> enabledActions() const { return m_enabledActions; }
    void setEnabledActions(const QList<DropActionID> &actions);
    QStringList enabledActionsRaw() const;

    // Runs one action on the dropped files.
    void perform(DropActionID action, const QList<QUrl> &files);

Q_SIGNALS:
    void isDraggingChanged();
    void draggedFilesChanged();
    void hoveredActionChanged();
    void lastStatusChanged();
    void enabledActionsChanged();

private:
    bool m_isDragging = false;
    QList<QUrl> m_draggedFiles;
    std::optional<DropActionID> m_hoveredAction;
    QString m_lastStatus;
    QList<DropActionID> m_enabledActions{DropActionID::AirDrop, DropActionID::Zip, DropActionID::Unzip};
};
