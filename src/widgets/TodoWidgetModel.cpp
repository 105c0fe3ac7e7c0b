/*
 * Turns the shared service's to-dos and trash into the few rows a widget shows, and picks which
 * face it draws. Each change signalled by the service runs rebuild(), which recounts, takes new
 * snapshots, updates the two row models and then emits. Row actions go the other way: they look a
 * position up in the snapshot and hand that entry to the service, leaving the lists here as they
 * are until the service signals back.
 */
#include "TodoWidgetModel.h"

TodoWidgetModel::TodoWidgetModel(QObject *parent)
    : QObject(parent)
{
}

void TodoWidgetModel::setService(TodoService *service)
{
    if (service == m_service)
        return;
    // A service that was destroyed reads as null through the QPointer and is skipped. One that
    // still lives must be disconnected, or its changes would go on running rebuild() beside the
    // new service's.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        connect(m_service, &TodoService::itemsChanged, this, &TodoWidgetModel::rebuild);
        connect(m_service, &TodoService::trashChanged, this, &TodoWidgetModel::rebuild);
        connect(m_service, &TodoService::isAuthorizedChanged, this, &TodoWidgetModel::faceChanged);
    }
    Q_EMIT serviceChanged();
    rebuild();
}

void TodoWidgetModel::rebuild()
{
    m_shown.clear();
    m_shownTrash.clear();
    m_openCount = 0;
    m_trashCount = 0;
    if (m_service) {
        for (const TodoItem &item : m_service->items()) {
            if (item.isCompleted)
                continue;
            // Every open item is counted but only the first kShownRows are kept: with five open,
            // m_openCount ends at 5, m_shown holds three and moreText() gives "+2 more".
            if (++m_openCount <= kShownRows)
                m_shown.append(item);
        }
        const QList<TrashedItem> &trash = m_service->trash();
        m_trashCount = int(trash.size());
        m_shownTrash = trash.mid(0, kShownRows);
    }
    QList<TodoRow> rows;
    for (const TodoItem &item : std::as_const(m_shown))
        rows.append(TodoRow{item.title, item.isCompleted});
    // assign() compares row by row, so a rebuild that leaves the shown titles equal makes the
    // model announce nothing.
    m_rows.assign(rows);
    QList<TrashRow> trashRows;
    for (const TrashedItem &entry : std::as_const(m_shownTrash))
        trashRows.append(TrashRow{entry.item.title});
    m_trashRows.assign(trashRows);
    // An empty trash list would be a dead end: its button has gone.
    const bool closeTrash = m_showingTrash && m_trashCount == 0;
    if (closeTrash)
        m_showingTrash = false;
    // Emitted after the counts, snapshots and trash flag are final, since handlers read them back
    // through the getters.
    Q_EMIT listsChanged();
    if (closeTrash)
        Q_EMIT showingTrashChanged();
    Q_EMIT faceChanged();
}

void TodoWidgetModel::setNewTitle(const QString &title)
{
    if (title == m_newTitle)
        return;
    m_newTitle = title;
    Q_EMIT newTitleChanged();
}

TodoWidgetModel::Face TodoWidgetModel::face() const
{
    // The order of the tests is the priority: the add row covers an open trash list, and both come
    // before the access hint.
    if (m_showingAdd)
        return AddRow;
    if (m_showingTrash)
        return TrashList;
    if (!m_service || !m_service->isAuthorized())
        return AccessHint;
    if (m_openCount == 0)
        return AllDone;
    return TodoList;
}

QString TodoWidgetModel::moreText(int count)
{
    if (count <= kShownRows)
        return {};
    return QLatin1Char('+') + QString::number(count - kShownRows) + QStringLiteral(" more");
}

void TodoWidgetModel::toggleAdd()
{
    m_showingAdd = !m_showingAdd;
    // Runs on opening and on closing, so a half-typed title does not come back.
    setNewTitle(QString());
    Q_EMIT showingAddChanged();
    Q_EMIT faceChanged();
}

void TodoWidgetModel::toggleTrash()
{
    m_showingTrash = !m_showingTrash;
    Q_EMIT showingTrashChanged();
    Q_EMIT faceChanged();
}

void TodoWidgetModel::submit()
{
    // A title of only spaces enables the button through canSubmit() but stops here, with the field
    // left open.
    if (TodoService::isBlank(m_newTitle))
        return;
    // The service trims the title itself.
    const QString title = m_newTitle;
    if (m_service)
        m_service->add(title);
    setNewTitle(QString());
    m_showingAdd = false;
    Q_EMIT showingAddChanged();
    Q_EMIT faceChanged();
}

void TodoWidgetModel::complete(int row)
{
    // The row counts shown open items, not the service's list: if that holds a completed item and
    // then A, row 0 is A.
    if (m_service && row >= 0 && row < m_shown.size())
        m_service->complete(m_shown.at(row));
}

void TodoWidgetModel::remove(int row)
{
    if (m_service && row >= 0 && row < m_shown.size())
        m_service->deleteItem(m_shown.at(row));
}

void TodoWidgetModel::restore(int row)
{
    if (m_service && row >= 0 && row < m_shownTrash.size())
        m_service->restore(m_shownTrash.at(row));
}
