#pragma once

#include "TodoService.h"
#include "ValueListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A shown open to-do.
struct TodoRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool isCompleted MEMBER isCompleted)
public:
    QString title;
    bool isCompleted = false;
    bool operator==(const TodoRow &) const = default;
};

// A shown entry of the trash.
struct TrashRow {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
public:
    QString title;
    bool operator==(const TrashRow &) const = default;
};

// The todo zone: the first three open to-dos, the add field, the trash
// list. Holds the widget's view-local state; every action goes to the
// shared TodoService.
class TodoWidgetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The shared TodoService (null: an empty list that ignores actions).
    Q_PROPERTY(TodoService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool showingAdd READ showingAdd NOTIFY showingAddChanged)
    Q_PROPERTY(bool showingTrash READ showingTrash NOTIFY showingTrashChanged)
    Q_PROPERTY(QString newTitle READ newTitle WRITE setNewTitle NOTIFY newTitleChanged)
    // The submit button is enabled (any text, even only spaces).
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY newTitleChanged)
    Q_PROPERTY(Face face READ face NOTIFY faceChanged)
    // The header's trash button shows.
    Q_PROPERTY(bool hasTrash READ hasTrash NOTIFY listsChanged)
    // Shown to-dos (TodoRow).
    Q_PROPERTY(ValueListModelBase *rows READ rowModel CONSTANT)
    // "+N more" below the rows, empty for three or fewer.
    Q_PROPERTY(QString moreText READ moreText NOTIFY listsChanged)
    // Shown trash entries (TrashRow).
    Q_PROPERTY(ValueListModelBase *trashRows READ trashRowModel CONSTANT)
    Q_PROPERTY(QString trashMoreText READ trashMoreText NOTIFY listsChanged)

public:
    enum Face { AddRow, TrashList, AccessHint, AllDone, TodoList };
    Q_ENUM(Face)

    static constexpr int kShownRows = 3;

    explicit TodoWidgetModel(QObject *parent = nullptr);

    TodoService *service() const { return m_service; }
    void setService(TodoService *service);

    bool showingAdd() const { return m_showingAdd; }
    bool showingTrash() const { return m_showingTrash; }
    QString newTitle() const { return m_newTitle; }
    void setNewTitle(const QString &title);
    bool canSubmit() const { return !m_newTitle.isEmpty(); }
    Face face() const;
    bool hasTrash() const { return m_trashCount > 0; }
    const ValueListModel<TodoRow> &rows() const { return m_rows; }
    ValueListModelBase *rowModel() { return &m_rows; }
    QString moreText() const { return moreText(m_openCount); }
    const ValueListModel<TrashRow> &trashRows() const { return m_trashRows; }
    ValueListModelBase *trashRowModel() { return &m_trashRows; }
    QString trashMoreText() const { return moreText(m_trashCount); }

    // "+N more" for the entries past the first three.
    static QString moreText(int count);

    // Header buttons.
    Q_INVOKABLE void toggleAdd();
    Q_INVOKABLE void toggleTrash();
    // The add field's Return and submit button.
    Q_INVOKABLE void submit();
    // Row actions, by position in `rows` / `trashRows`.
    Q_INVOKABLE void complete(int row);
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void restore(int row);

Q_SIGNALS:
    void serviceChanged();
    void showingAddChanged();
    void showingTrashChanged();
    void newTitleChanged();
    void faceChanged();
    void listsChanged();

private:
    void rebuild();

    QPointer<TodoService> m_service;
    bool m_showingAdd = false;
    bool m_showingTrash = false;
    QString m_newTitle;
    // Snapshots of what the rows show, so an action hands the service the
    // entry the user saw.
    QList<TodoItem> m_shown;
    QList<TrashedItem> m_shownTrash;
    ValueListModel<TodoRow> m_rows;
    ValueListModel<TrashRow> m_trashRows;
    int m_openCount = 0;
    int m_trashCount = 0;
};
