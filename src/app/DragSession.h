#pragma once

#include "DropActionID.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The file drag that every window shows: whether one is under way, its
// files and the tile under the pointer. One per run, beside the windows;
// the window controllers move it through the transitions below. Each
// transition writes and notifies every field it names, equal or not.
class DragSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(QList<QUrl> draggedFiles READ draggedFiles NOTIFY draggedFilesChanged)
    // Raw string of the hovered action, empty when none.
    Q_PROPERTY(QString hoveredActionRaw READ hoveredActionRaw NOTIFY hoveredActionChanged)

public:
    explicit DragSession(QObject *parent = nullptr);

    bool isDragging() const { return m_isDragging; }
    QList<QUrl> draggedFiles() const { return m_draggedFiles; }
    std::optional<DropActionID> hoveredAction() const { return m_hoveredAction; }
    QString hoveredActionRaw() const;

    // A drag with these files has come over a window (or was seen starting
    // elsewhere): the files, then the flag.
    void begin(const QList<QUrl> &files);
    // The pointer is over this tile, or over none.
    void hover(std::optional<DropActionID> action);
    // The drag left, was dropped or was released elsewhere: the flag, the
    // files, the hovered tile.
    void end();
    // A drop that brought no files: the flag and the hovered tile; the
    // files, empty already, are left as they are.
    void endWithoutFiles();

Q_SIGNALS:
    void isDraggingChanged();
    void draggedFilesChanged();
    void hoveredActionChanged();

private:
    void setIsDragging(bool v);
    void setDraggedFiles(const QList<QUrl> &files);
    void setHoveredAction(std::optional<DropActionID> action);

    bool m_isDragging = false;
    QList<QUrl> m_draggedFiles;
    std::optional<DropActionID> m_hoveredAction;
};
