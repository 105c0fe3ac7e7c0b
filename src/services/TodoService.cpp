/*
 * Keeps the to-do list and its trash, both saved as JSON in the settings store, and keeps the list
 * in step with an event store once access is granted. Requests to that store are answered later
 * through whenReady; adding, deleting and restoring change the lists only in the answer, while
 * completing marks the entry at once and takes the mark back on failure. Without access the same
 * operations work on the local lists alone. A timer purges old trash and fetches the reminders
 * again, and each fetch rebuilds the entries that carry a reminderID while leaving the local ones
 * alone. Since the list can change during a wait, callbacks find entries by id, not by position.
 */
#include "TodoService.h"

#include "EventStore.h"
#include "FutureWatch.h"
#include "Log.h"
#include "SettingsStore.h"
#include "StoredJson.h"

#include <QElapsedTimer>
#include <QJsonValue>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("id");
const QString kTitle = QStringLiteral("title");
const QString kIsCompleted = QStringLiteral("isCompleted");
const QString kDueDate = QStringLiteral("dueDate");
const QString kReminderID = QStringLiteral("reminderID");
const QString kItem = QStringLiteral("item");
const QString kDeletedDate = QStringLiteral("deletedDate");
// Optional, so that a trash written before it was kept still loads.
const QString kComponent = QStringLiteral("iCalendar");

} // namespace

QString TodoItem::idText() const
{
    return StoredJson::uuidText(id);
}

QJsonObject TodoItem::toJson() const
{
    QJsonObject o;
    o.insert(kId, StoredJson::uuidText(id));
    o.insert(kTitle, title);
    o.insert(kIsCompleted, isCompleted);
    StoredJson::putDate(o, kDueDate, dueDate);
    StoredJson::putString(o, kReminderID, reminderID);
    return o;
}

std::optional<TodoItem> TodoItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = StoredJson::uuid(o, kId);
    const auto title = StoredJson::string(o, kTitle);
    const auto completed = StoredJson::boolean(o, kIsCompleted);
    // These three are required; without any one of them the entry is refused.
    if (!id || !title || !completed)
        return std::nullopt;
    TodoItem item;
    item.id = *id;
    item.title = *title;
    item.isCompleted = *completed;
    // Optional members may be missing or null, but not of another type.
    const QJsonValue due = o.value(kDueDate);
    if (!due.isUndefined() && !due.isNull()) {
        // A due date that is present but unreadable refuses the entry, so that it is not loaded as
        // an undated one.
        const auto date = StoredJson::date(o, kDueDate);
        if (!date)
            return std::nullopt;
        item.dueDate = *date;
    }
    const QJsonValue reminder = o.value(kReminderID);
    if (!reminder.isUndefined() && !reminder.isNull()) {
        if (!reminder.isString())
            return std::nullopt;
        item.reminderID = reminder.toString();
    }
    return item;
}

QJsonObject TrashedItem::toJson() const
{
    QJsonObject o;
    o.insert(kItem, item.toJson());
    StoredJson::putDate(o, kDeletedDate, deletedDate);
    StoredJson::putString(o, kComponent, component);
    return o;
}

std::optional<TrashedItem> TrashedItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto item = TodoItem::fromJson(o.value(kItem));
    const auto deleted = StoredJson::date(o, kDeletedDate);
    if (!item || !deleted)
        return std::nullopt;
    TrashedItem entry{*item, *deleted};
    const QJsonValue component = o.value(kComponent);
    if (!component.isUndefined() && !component.isNull()) {
        if (!component.isString())
            return std::nullopt;
        entry.component = component.toString();
    }
    return entry;
}

QByteArray TodoService::encodeItems(const QList<TodoItem> &items)
{
    QJsonArray array;
    for (const TodoItem &item : items)
        array.append(item.toJson());
    return StoredJson::compact(array);
}

// All or nothing: one entry that does not decode refuses the whole list, and load() then leaves
// m_items untouched.
std::optional<QList<TodoItem>> TodoService::decodeItems(const QByteArray &bytes)
{
    const auto array = StoredJson::parseArray(bytes);
    if (!array)
        return std::nullopt;
    QList<TodoItem> items;
    for (const QJsonValue &v : *array) {
        const auto item = TodoItem::fromJson(v);
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    return items;
}

QByteArray TodoService::encodeTrash(const QList<TrashedItem> &trash)
{
    QJsonArray array;
    for (const TrashedItem &entry : trash)
        array.append(entry.toJson());
    return StoredJson::compact(array);
}

std::optional<QList<TrashedItem>> TodoService::decodeTrash(const QByteArray &bytes)
{
    const auto array = StoredJson::parseArray(bytes);
    if (!array)
        return std::nullopt;
    QList<TrashedItem> trash;
    for (const QJsonValue &v : *array) {
        const auto entry = TrashedItem::fromJson(v);
        if (!entry)
            return std::nullopt;
        trash.append(*entry);
    }
    return trash;
}

// An empty title counts as blank, because all_of over nothing is true. Tabs are named separately
// since their category is control, not space; a line break is neither, so a title of one line
// break is not blank.
bool TodoService::isBlank(const QString &title)
{
    return std::all_of(title.cbegin(), title.cend(),
                       [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; });
}

// Does not load saved lists, start the timer or ask for access. m_settings points at the object
// m_ownSettings owns, so the class must declare m_ownSettings before it: members are initialised
// in declaration order.
TodoService::TodoService(QObject *parent)
    : QObject(parent)
    , m_ownSettings(std::make_unique<SettingsStore>())
    , m_settings(m_ownSettings.get())
    , m_clock(Clock::system())
{
}

TodoService::TodoService(SettingsStore &settings, EventStore *store, const Clock &clock, QObject *parent, Timing timing)
    : QObject(parent)
    , m_settings(&settings)
    , m_store(store)
    , m_clock(clock)
    , m_timing(timing)
{
    load();
    m_timer.setInterval(m_timing.tickMs);
    // A very coarse timer keeps only whole-second accuracy, which would distort an interval under
    // a second.
    m_timer.setTimerType(m_timer.interval() >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TodoService::tick);
    // The first tick comes one full interval later. Until then the list is as loaded, unless
    // access is granted earlier, which fetches at once.
    m_timer.start();
    // Access is asked at every start: the answer lives only as long as
    // this process.
    if (m_store)
        QMetaObject::invokeMethod(this, &TodoService::requestAccess, Qt::QueuedConnection);
}

TodoService::~TodoService() = default;

QVariantList TodoService::itemValues() const
{
    QVariantList values;
    values.reserve(m_items.size());
    for (const TodoItem &item : m_items)
        values.append(QVariant::fromValue(item));
    return values;
}

QVariantList TodoService::trashValues() const
{
    QVariantList values;
    values.reserve(m_trash.size());
    for (const TrashedItem &entry : m_trash)
        values.append(QVariant::fromValue(entry));
    return values;
}

// The two lists load independently: a trash that is missing or does not decode does not keep the
// items from loading.
void TodoService::load()
{
    if (const auto bytes = m_settings->data(localKey)) {
        if (const auto items = decodeItems(*bytes))
            m_items = *items;
    }
    if (const auto bytes = m_settings->data(trashKey)) {
        if (const auto trash = decodeTrash(*bytes))
            m_trash = *trash;
    }
}

void TodoService::saveItems()
{
    const QByteArray bytes = encodeItems(m_items);
    // The settings file is rewritten whole: skip writes that change nothing.
    if (m_settings->data(localKey) != bytes)
        m_settings->setData(localKey, bytes);
}

// Runs on every purge, thus on every tick; the comparison keeps ticks that change nothing from
// writing.
void TodoService::saveTrash()
{
    const QByteArray bytes = encodeTrash(m_trash);
    if (m_settings->data(trashKey) != bytes)
        m_settings->setData(trashKey, bytes);
}

// Announces the change without comparing, so each successful fetch emits itemsChanged even when
// the list came out the same.
void TodoService::setItems(QList<TodoItem> items)
{
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

// The index holds only until the list next changes, so callers look it up again after a wait.
// Gives -1 when the entry is gone.
int TodoService::indexOf(const QUuid &id) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

// The answer decides the mode of the whole service: until it is a yes, m_isAuthorized keeps
// additions, completions, deletions and restores on their local paths.
void TodoService::requestAccess()
{
    if (!m_store)
        return;
    whenReady(this, m_store->requestAccess(), [this](bool granted) {
        m_isAuthorized = granted;
        Q_EMIT isAuthorizedChanged();
        if (granted)
            fetchReminders();
    });
}

// The purge needs no access; the fetch returns at once until access is granted.
void TodoService::tick()
{
    purgeTrash();
    fetchReminders();
}

void TodoService::purgeTrash()
{
    const QDateTime cutoff = m_clock.now().addSecs(-kTrashRetentionSecs);
    // Strictly older than the cutoff goes; an entry deleted exactly at the cutoff stays. The
    // partition is stable, so the kept entries hold their order.
    const auto kept = std::stable_partition(m_trash.begin(), m_trash.end(),
                                            [&](const TrashedItem &e) { return !(e.deletedDate < cutoff); });
    if (kept != m_trash.end()) {
        m_trash.erase(kept, m_trash.end());
        Q_EMIT trashChanged();
    }
    saveTrash();
}

void TodoService::fetchReminders()
{
    if (!m_isAuthorized || !m_store)
        return;
    whenReady(this, m_store->incompleteReminders(),
              [this](const std::optional<QList<StoreReminder>> &reminders) { mergeReminders(reminders); });
}

// No value means the fetch failed and changes nothing, whereas an empty list is a real answer and
// removes every entry with a reminderID. The result is the local entries in their present order,
// followed by the reminders by due date.
void TodoService::mergeReminders(const std::optional<QList<StoreReminder>> &reminders)
{
    if (!reminders)
        return;
    QList<StoreReminder> listed;
    for (const StoreReminder &r : *reminders) {
        if (r.title && !r.title->isEmpty())
            listed.append(r);
    }
    // Undated reminders count as the distant future.
    std::stable_sort(listed.begin(), listed.end(), [](const StoreReminder &a, const StoreReminder &b) {
        // Dated sorts before undated. Two undated reminders compare as equal both ways, which a
        // sort needs, and stay in the order the store gave them.
        if (!a.due || !b.due)
            return a.due.has_value() && !b.due.has_value();
        return *a.due < *b.due;
    });

    QList<TodoItem> next;
    // Entries by reminder identifier. Those whose reminder is not in the fetch are simply not
    // copied to the new list, which is how they leave it.
    QHash<QString, TodoItem> known;
    for (const TodoItem &item : std::as_const(m_items)) {
        if (item.reminderID)
            known.insert(*item.reminderID, item);
        else
            next.append(item);
    }
    for (const StoreReminder &r : std::as_const(listed)) {
        TodoItem item;
        // A reminder keeps its entry's identity, so that a completion
        // waiting for its removal still finds it.
        const auto old = known.constFind(r.identifier);
        item.id = old != known.cend() ? old->id : QUuid::createUuid();
        // Keeps the mark on an entry whose completion is still under way; without this a fetch in
        // between would show it as open again.
        item.isCompleted = old != known.cend() && old->isCompleted;
        item.title = *r.title;
        item.dueDate = r.due;
        item.reminderID = r.identifier;
        next.append(item);
    }
    setItems(next);
    saveItems();
}

// Marks the entry at once and removes it after completionDelayMs, so that the mark can be seen
// first. An id no longer in the list does nothing. The argument is a copy, so changes to m_items
// cannot alter it.
void TodoService::complete(TodoItem given)
{
    const int index = indexOf(given.id);
    if (index < 0)
        return;
    m_items[index].isCompleted = true;
    Q_EMIT itemsChanged();

    if (!m_isAuthorized || !m_store || !given.reminderID) {
        // Nothing to wait for here, so the full delay starts now. Only the id is captured, as the
        // entry may have moved by then, and with `this` as context the call is dropped if the
        // service is destroyed first.
        QTimer::singleShot(m_timing.completionDelayMs, this, [this, id = given.id] { removeItem(id); });
        return;
    }
    QElapsedTimer started;
    started.start();
    whenReady(this, m_store->completeReminder(*given.reminderID), [this, id = given.id, started](StoreWrite result) {
        if (result == StoreWrite::Failed) {
            qCWarning(lcServices) << "completing the task in its task list failed; the to-do stays open";
            // Searched again because a fetch may have rebuilt the list while the store was
            // working.
            const int i = indexOf(id);
            if (i >= 0) {
                m_items[i].isCompleted = false;
                Q_EMIT itemsChanged();
            }
            return;
        }
        // The time the store took counts towards the delay: with a delay of 2000 ms, an answer
        // after 300 ms leaves 1700, and one after 2500 ms leaves 0.
        const qint64 left = qMax<qint64>(0, m_timing.completionDelayMs - started.elapsed());
        QTimer::singleShot(int(left), this, [this, id] { removeItem(id); });
    });
}

// The entry may already be gone, for example when a fetch no longer listed its reminder. The save
// runs either way and writes only if the encoded list differs.
void TodoService::removeItem(const QUuid &id)
{
    const auto removed = m_items.removeIf([&](const TodoItem &item) { return item.id == id; });
    if (removed > 0)
        Q_EMIT itemsChanged();
    saveItems();
}

// The store goes first: the entry moves to the trash only after its reminder is removed, so a
// failure leaves both the list and the trash as they were.
void TodoService::deleteItem(TodoItem item)
{
    if (!m_isAuthorized || !m_store || !item.reminderID) {
        finishDelete(item);
        return;
    }
    whenReady(this, m_store->removeReminder(*item.reminderID), [this, item](const StoreRemoval &removal) {
        if (removal.result == StoreWrite::Failed) {
            qCWarning(lcServices) << "removing the task from its task list failed; the to-do stays in the list";
            return;
        }
        // Stays unset when the store sent no component or one over the limit; restore() then
        // passes empty bytes in its place.
        std::optional<QString> component;
        // The trash lives in the settings file, which must stay small.
        if (!removal.component.isEmpty() && removal.component.size() <= kMaxKeptComponent)
            component = QString::fromUtf8(removal.component);
        else if (!removal.component.isEmpty())
            qCWarning(lcServices) << "a deleted task is too large to keep; restoring it makes a new one";
        finishDelete(item, component);
    });
}

void TodoService::finishDelete(const TodoItem &item, const std::optional<QString> &component)
{
    // The entry may have left the list while the store was answering; it still goes to the trash.
    if (m_items.removeIf([&](const TodoItem &i) { return i.id == item.id; }) > 0)
        Q_EMIT itemsChanged();
    // Newest first. The deletion time is taken here, after the store's answer, and the retention
    // period counts from it.
    m_trash.prepend(TrashedItem{item, m_clock.now(), component});
    Q_EMIT trashChanged();
    saveItems();
    saveTrash();
}

void TodoService::add(const QString &title)
{
    if (isBlank(title))
        return;
    // Shared by the local path and the store's answer. It holds its own copy of the title because
    // the answer can come after add() has returned. The title is kept as typed, with surrounding
    // spaces.
    const auto insert = [this, title](const std::optional<QString> &reminderID) {
        TodoItem item;
        item.id = QUuid::createUuid();
        item.title = title;
        item.reminderID = reminderID;
        m_items.prepend(item);
        Q_EMIT itemsChanged();
        saveItems();
    };
    if (!m_isAuthorized || !m_store) {
        insert(std::nullopt);
        return;
    }
    whenReady(this, m_store->createReminder(title, std::nullopt), [insert](const std::optional<QString> &id) {
        // A to-do whose reminder could not be written stays local
        // rather than vanish at the next fetch.
        if (!id)
            qCWarning(lcServices) << "adding the task to the task list failed; the to-do stays local";
        // With an identifier, the next merge recognises the entry as that reminder and keeps its
        // id; without one, the merge treats it as local and leaves it alone.
        insert(id);
    });
}

void TodoService::restore(TrashedItem entry)
{
    const QUuid id = entry.item.id;
    // A restore of this entry is still waiting for its answer; a second request would ask the
    // store for the same task twice.
    if (m_restoring.contains(id))
        return;
    if (!m_isAuthorized || !m_store) {
        // Done at once, keeping the entry's id and reminderID, so that a later fetch can still
        // match it to its reminder.
        finishRestore(entry, entry.item.reminderID, false);
        return;
    }
    m_restoring.insert(id);
    whenReady(this,
              m_store->restoreReminder(entry.item.reminderID.value_or(QString()), entry.item.title, entry.item.dueDate,
                                       entry.component.value_or(QString()).toUtf8()),
              [this, entry](const std::optional<QString> &reminderID) {
                  // Cleared on success and failure alike, before the entry leaves the trash, so
                  // the id does not stay blocked.
                  m_restoring.remove(entry.item.id);
                  if (!reminderID)
                      qCWarning(lcServices) << "restoring the task to the task list failed; the to-do stays local";
                  finishRestore(entry, reminderID, true);
              });
}

// `renew` is true after a request to the store, whether it succeeded or not: the to-do then takes
// the identifier from the answer, and becomes a local one if there is none.
void TodoService::finishRestore(const TrashedItem &entry, const std::optional<QString> &reminderID, bool renew)
{
    const QUuid id = entry.item.id;
    m_trash.removeIf([&](const TrashedItem &e) { return e.item.id == id; });
    Q_EMIT trashChanged();
    TodoItem item = entry.item;
    // Comes back open even if it was marked complete when deleted.
    item.isCompleted = false;
    if (renew) {
        // With a new id, a delayed removeItem() still waiting for the old one cannot take the
        // restored to-do away.
        item.id = QUuid::createUuid();
        item.reminderID = reminderID;
    }
    m_items.prepend(item);
    Q_EMIT itemsChanged();
    saveItems();
    saveTrash();
}
