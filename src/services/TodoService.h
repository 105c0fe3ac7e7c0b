#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>

class EventStore;
class SettingsStore;
struct StoreReminder;

// One to-do of the list.
class TodoItem
{
    Q_GADGET
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool isCompleted MEMBER isCompleted CONSTANT)
    // A QDateTime, or undefined.
    Q_PROPERTY(QVariant dueDate READ dueDateValue CONSTANT)
    Q_PROPERTY(bool isReminder READ isReminder CONSTANT)
public:
    QUuid id;
    QString title;
    bool isCompleted = false;
    std::optional<QDateTime> dueDate;
    // The reminder behind the entry; absent for a local entry.
    std::optional<QString> reminderID;

    QString idText() const;
    QVariant dueDateValue() const { return dueDate ? QVariant(*dueDate) : QVariant(); }
    bool isReminder() const { return reminderID.has_value(); }

    QJsonObject toJson() const;
    static std::optional<TodoItem> fromJson(const QJsonValue &value);

    friend bool operator==(const TodoItem &a, const TodoItem &b)
    {
        return a.id == b.id && a.title == b.title && a.isCompleted == b.isCompleted && a.dueDate == b.dueDate
            && a.reminderID == b.reminderID;
    }
    friend bool operator!=(const TodoItem &a, const TodoItem &b) { return !(a == b); }
};

// One deleted to-do.
class TrashedItem
{
    Q_GADGET
    Q_PROPERTY(TodoItem item MEMBER item CONSTANT)
    Q_PROPERTY(QDateTime deletedDate MEMBER deletedDate CONSTANT)
public:
    TrashedItem(TodoItem deleted = {}, QDateTime when = {}, std::optional<QString> text = std::nullopt)
        : item(std::move(deleted))
        , deletedDate(std::move(when))
        , component(std::move(text))
    {
    }

    TodoItem item;
    QDateTime deletedDate;
    // The deleted reminder as iCalendar text, to write it back whole.
    std::optional<QString> component;

    QJsonObject toJson() const;
    static std::optional<TrashedItem> fromJson(const QJsonValue &value);

    friend bool operator==(const TrashedItem &a, const TrashedItem &b)
    {
        return a.item == b.item && a.deletedDate == b.deletedDate && a.component == b.component;
    }
};

// The todo list's intervals (tests shorten them).
struct TodoTiming {
    int tickMs = 60'000;
    // From completion to the entry leaving the list.
    int completionDelayMs = 700;
};

// The todo list: local items merged with reminders.
class TodoService : public QObject
{
    Q_OBJECT
    // TodoItem values, in display order.
    Q_PROPERTY(QVariantList items READ itemValues NOTIFY itemsChanged)
    // TrashedItem values, newest first.
    Q_PROPERTY(QVariantList trash READ trashValues NOTIFY trashChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)
public:
    using Timing = TodoTiming;
    static constexpr qint64 kTrashRetentionSecs = 604'800;
    // The largest deleted reminder kept whole in the trash.
    static constexpr qsizetype kMaxKeptComponent = 256 * 1024;

    // Local only, in memory (no store, nothing kept).
    explicit TodoService(QObject *parent = nullptr);
    // Loads both lists from `settings`; asks for reminders access on its
    // first event-loop turn.
    TodoService(SettingsStore &settings, EventStore *store, const Clock &clock, QObject *parent = nullptr,
                Timing timing = Timing());
    ~TodoService() override;

    const QString localKey = QStringLiteral("todo_local_v1");
    const QString trashKey = QStringLiteral("todo_trash_v1");

    const QList<TodoItem> &items() const { return m_items; }
    const QList<TrashedItem> &trash() const { return m_trash; }
    QVariantList itemValues() const;
    QVariantList trashValues() const;
    bool isAuthorized() const { return m_isAuthorized; }

    // The actions take copies: callers pass entries of the lists they change.
    Q_INVOKABLE void complete(TodoItem item);
    Q_INVOKABLE void deleteItem(TodoItem item);
    Q_INVOKABLE void add(const QString &title);
    Q_INVOKABLE void restore(TrashedItem entry);
    void requestAccess();

    // The timer's step: purge the trash, then fetch.
    void tick();
    void purgeTrash();
    void fetchReminders();
    void mergeReminders(const std::optional<QList<StoreReminder>> &reminders);

    // True when `title` holds nothing but spaces and tabs.
    static bool isBlank(const QString &title);

    static QByteArray encodeItems(const QList<TodoItem> &items);
    static std::optional<QList<TodoItem>> decodeItems(const QByteArray &bytes);
    static QByteArray encodeTrash(const QList<TrashedItem> &trash);
    static std::optional<QList<TrashedItem>> decodeTrash(const QByteArray &bytes);

Q_SIGNALS:
    void itemsChanged();
    void trashChanged();
    void isAuthorizedChanged();

private:
    void load();
    void saveItems();
    void saveTrash();
    void setItems(QList<TodoItem> items);
    void removeItem(const QUuid &id);
    void scheduleRemoval(const QUuid &id, qint64 startedMs);
    void finishDelete(const TodoItem &item, const std::optional<QString> &component = std::nullopt);
    void finishRestore(const TrashedItem &entry, const std::optional<QString> &reminderID, bool renew);
    int indexOf(const QUuid &id) const;

    std::unique_ptr<SettingsStore> m_ownSettings;
    SettingsStore *m_settings;
    EventStore *m_store = nullptr;
    const Clock &m_clock;
    const Timing m_timing;
    QTimer m_timer;
    QList<TodoItem> m_items;
    QList<TrashedItem> m_trash;
    bool m_isAuthorized = false;
    // Trash entries whose restore waits for the store.
    QSet<QUuid> m_restoring;
};
