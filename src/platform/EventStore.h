#pragma once

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

// One occurrence of a calendar event as the store holds it.
struct StoreEvent {
    // The item's UID; empty when the item has none.
    QString identifier;
    std::optional<QString> title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    // The colour of the calendar the event belongs to, when it has one.
    std::optional<QColor> calendarColor;
};

// One incomplete reminder (to-do) of the store.
struct StoreReminder {
    QString identifier;
    std::optional<QString> title;
    std::optional<QDateTime> due;
};

enum class StoreWrite {
    Done,
    // No item has that identifier (any more).
    NotFound,
    Failed,
};

// The answer to removing a reminder.
struct StoreRemoval {
    StoreWrite result = StoreWrite::Failed;
    // When done: the removed item as iCalendar text, whole (its UID and
    // every property), to bring it back as it was.
    QByteArray component;
};

// Calendar events and reminders. Every operation runs off the caller's
// thread; the futures finish there and callers continue on their own
// thread with QFuture::then(context, ...).
class EventStore
{
public:
    virtual ~EventStore();

    // Whether the store can be used: its place exists (made when missing)
    // and can be read and written.
    virtual QFuture<bool> requestAccess() = 0;

    // The occurrences overlapping [from, to) in every calendar, in the
    // store's fixed order; nothing when the store cannot be read.
    virtual QFuture<std::optional<QList<StoreEvent>>> events(const QDateTime &from, const QDateTime &to) = 0;

    // Every incomplete reminder of every list; nothing when the store
    // cannot be read.
    virtual QFuture<std::optional<QList<StoreReminder>>> incompleteReminders() = 0;

    virtual QFuture<StoreWrite> completeReminder(const QString &identifier) = 0;
    virtual QFuture<StoreRemoval> removeReminder(const QString &identifier) = 0;

    // A new reminder in the list for new reminders; its identifier, or
    // nothing when it could not be written.
    virtual QFuture<std::optional<QString>> createReminder(const QString &title,
                                                           const std::optional<QDateTime> &due) = 0;

    // Brings a deleted reminder back: the reminder named by `identifier`
    // when it still exists, else `component` (what its removal gave)
    // written back with its UID, else a new one with `title` and `due`.
    virtual QFuture<std::optional<QString>> restoreReminder(const QString &identifier, const QString &title,
                                                            const std::optional<QDateTime> &due,
                                                            const QByteArray &component) = 0;
};
