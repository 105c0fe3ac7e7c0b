/*
 * Reads and writes folders of .ics files through libical, away from the caller's thread. The
 * public methods queue work with onWorker, which runs it on a one-thread pool under the
 * process-wide libical lock and hands the result back in a QFuture. Reading goes through
 * VdirState::scan, which keeps parsed files cached by size and modification time; events are then
 * expanded by EventExpander under a time budget for each file. Changes to a to-do find its file
 * through the UID map, parse it afresh and replace or delete it on disk, leaving the cache for the
 * next scan to refresh.
 */
#include "VdirEventStore.h"

#include "Log.h"
#include "RecurrenceExpansion.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <libical/ical.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <sys/stat.h>

namespace {

using RecurrenceExpansion::isUsable;
using RecurrenceExpansion::sameKindAs;
using RecurrenceExpansion::secondsOf;

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// A cached parse, current as long as the size and modification time match the file. The initial
// size of -1 matches no file, so a new entry is parsed on first sight.
struct ParsedFile {
    qint64 size = -1;
    QDateTime modified;
    ComponentPtr root;
    // Its expansion ran out of time; skipped until the file changes.
    bool overBudget = false;
};

struct Collection {
    QString path;
    std::optional<QColor> color;
};

// A view into VdirState: `collection` points into its list of folders, `root` and `entry` into its
// cache. These pointers hold until the next scan and must not be kept beyond it.
struct ItemFile {
    const Collection *collection;
    QString path;
    icalcomponent *root;
    ParsedFile *entry;
};

// "#RRGGBB" or "#RRGGBBAA" as vdirsyncer writes them.
std::optional<QColor> parseColor(const QByteArray &raw)
{
    // Trimming allows for a line break at the end of the file. "#3366CC80" gives the colour 3366CC
    // with alpha 0x80, which is 128; the seven-character form is opaque.
    const QByteArray text = raw.trimmed();
    if ((text.size() != 7 && text.size() != 9) || text.at(0) != '#')
        return std::nullopt;
    bool ok = false;
    const uint rgb = text.mid(1, 6).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    QColor color(QRgb(rgb | 0xff000000u));
    if (text.size() == 9) {
        const int alpha = text.mid(7, 2).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        color.setAlpha(alpha);
    }
    return color;
}

// libical keeps process-wide state (built-in zones, error state): one
// user at a time, whichever store it belongs to.
QMutex &libicalMutex()
{
    // Never destroyed: a worker left running at exit may still hold it.
    static QMutex *mutex = new QMutex;
    return *mutex;
}

std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit)
{
    // Only regular files: opening a FIFO would block the worker.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed is requested, so a file over the limit can be told from one
    // exactly at it: with a limit of 64, reading 65 bytes means refusal. This also covers a file
    // that grew after its size was listed.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

// Takes a snapshot of the children before the caller works on them. libical keeps its iteration
// position inside the parent, so removing children or starting another walk in mid-loop would
// disturb it. The pointers stay owned by the parent.
QList<icalcomponent *> childrenOf(icalcomponent *parent, icalcomponent_kind kind)
{
    QList<icalcomponent *> result;
    for (icalcomponent *c = icalcomponent_get_first_component(parent, kind); c;
         c = icalcomponent_get_next_component(parent, kind))
        result.append(c);
    return result;
}

QList<icalcomponent *> calendarsOf(icalcomponent *root)
{
    if (!root)
        return {};
    // A text with one calendar parses to that calendar itself; with several, libical wraps them in
    // an outer component whose children they are.
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT)
        return {root};
    return childrenOf(root, ICAL_VCALENDAR_COMPONENT);
}

QList<icalproperty *> propertiesOf(icalcomponent *comp, icalproperty_kind kind)
{
    QList<icalproperty *> result;
    for (icalproperty *p = icalcomponent_get_first_property(comp, kind); p;
         p = icalcomponent_get_next_property(comp, kind))
        result.append(p);
    return result;
}

// The zone a TZID parameter names: the file's own VTIMEZONE first, then
// libical's built-in zones. An unknown TZID leaves the time floating.
const icaltimezone *zoneOf(icalproperty *prop, icalcomponent *calendar)
{
    icalparameter *param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (!param)
        return nullptr;
    const char *tzid = icalparameter_get_tzid(param);
    if (!tzid || !*tzid)
        return nullptr;
    const icaltimezone *zone = calendar ? icalcomponent_get_timezone(calendar, tzid) : nullptr;
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(tzid);
    // The lookup before this goes by location name, such as Europe/Paris; this one understands the
    // prefixed TZIDs libical itself writes.
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    return zone;
}

icaltimetype withZone(icaltimetype t, icalproperty *prop, icalcomponent *calendar)
{
    // A date has no zone and a UTC time already has its own; giving either the TZID's zone would
    // change its meaning.
    if (t.is_date || icaltime_is_utc(t))
        return t;
    t.zone = zoneOf(prop, calendar);
    return t;
}

// `get` is the libical getter that fits the property, so DTSTART, DTEND, DUE and the others share
// one way of resolving zones.
icaltimetype propertyTime(icalproperty *prop, icalcomponent *calendar, icaltimetype (*get)(const icalproperty *))
{
    return withZone(get(prop), prop, calendar);
}

std::optional<QString> textOf(const char *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// A half-open range in epoch seconds. For [100, 200), an event from 50 to 100 is outside, as is
// one starting at 200, while an event both starting and ending at 100 is inside.
struct Window {
    qint64 from;
    qint64 to;
    bool overlaps(qint64 start, qint64 end) const
    {
        if (start >= to)
            return false;
        // A zero-length event is in the window when it starts inside it.
        return end > from || (end == start && start >= from);
    }
};

// The work one file may take, cut short when the store is quitting.
class Budget
{
public:
    Budget(std::chrono::milliseconds limit, const std::atomic<bool> &quitting)
        : m_deadline(limit)
        , m_quitting(quitting)
    {
    }
    // Once true it stays true, so the check after the expansion agrees with the one that cut a
    // walk short. Quitting counts as spent too, which is why callers have to tell the two apart.
    bool spent()
    {
        if (!m_spent)
            m_spent = m_quitting.load(std::memory_order_relaxed) || m_deadline.hasExpired();
        return m_spent;
    }

private:
    QDeadlineTimer m_deadline;
    const std::atomic<bool> &m_quitting;
    bool m_spent = false;
};

class EventExpander
{
public:
    // The collection, budget and output list are held by reference and must outlive the expander;
    // the window is copied. The budget is also wrapped as a function, the form in which the
    // recurrence walk asks for it.
    EventExpander(const Window &window, const Collection &collection, Budget &budget, QList<StoreEvent> &out)
        : m_window(window)
        , m_collection(collection)
        , m_budget(budget)
        , m_out(out)
        , m_spent([&budget] { return budget.spent(); })
    {
    }

    // Works in two passes, because an override may come before its master in the file. If a daily
    // 10:00 event has an override for Tuesday 10:00 that starts at 15:00, the master drops Tuesday
    // 10:00 and the override adds 15:00 itself. The first pass ignores the status, so a cancelled
    // override still removes its occurrence and puts nothing in its place.
    void expandCalendar(icalcomponent *calendar)
    {
        const QList<icalcomponent *> events = childrenOf(calendar, ICAL_VEVENT_COMPONENT);
        // Overridden occurrences, by UID, as instants.
        QHash<QString, std::set<qint64>> overridden;
        for (icalcomponent *ev : events) {
            icalproperty *rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY);
            if (!rid)
                continue;
            const auto at = secondsOf(propertyTime(rid, calendar, icalproperty_get_recurrenceid));
            if (at)
                overridden[QString::fromUtf8(icalcomponent_get_uid(ev))].insert(*at);
        }
        for (icalcomponent *ev : events) {
            if (m_budget.spent())
                return;
            const bool isOverride = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            const QString uid = QString::fromUtf8(icalcomponent_get_uid(ev));
            // An override stands for one occurrence: it gets no exclusions, which could otherwise
            // hit its own start, and its recurrence properties are not read.
            expandEvent(ev, calendar, isOverride ? std::set<qint64>{} : overridden.value(uid), !isOverride);
        }
    }

private:
    void expandEvent(icalcomponent *ev, icalcomponent *calendar, const std::set<qint64> &overridden, bool recurs)
    {
        if (icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED)
            return;
        icalproperty *dtstartProp = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        if (!dtstartProp)
            return;
        const icaltimetype dtstart = propertyTime(dtstartProp, calendar, icalproperty_get_dtstart);
        const auto startSecs = secondsOf(dtstart);
        if (!startSecs)
            return;
        const bool allDay = dtstart.is_date;

        // Length in seconds, or in days for all-day events.
        qint64 length = allDay ? 1 : 0;
        // DTEND takes precedence over DURATION. With neither, an all-day event lasts one day and a
        // timed one is a single instant. An end before the start is clamped to a length of 0.
        if (icalproperty *dtendProp = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY)) {
            const icaltimetype dtend = propertyTime(dtendProp, calendar, icalproperty_get_dtend);
            if (allDay && dtend.is_date && isUsable(dtend)) {
                // Counted in calendar days, since a day with a clock change is not 86400 seconds
                // long. The end date is exclusive: 1 June to 3 June gives 2, covering the 1st and
                // the 2nd.
                length = qMax<qint64>(0,
                                      QDate(dtstart.year, dtstart.month, dtstart.day)
                                          .daysTo(QDate(dtend.year, dtend.month, dtend.day)));
            } else if (const auto endSecs = secondsOf(dtend)) {
                length =
                    allDay ? qMax<qint64>(0, (*endSecs - *startSecs) / 86400) : qMax<qint64>(0, *endSecs - *startSecs);
            }
        } else if (icalproperty *durProp = icalcomponent_get_first_property(ev, ICAL_DURATION_PROPERTY)) {
            // For an all-day event only whole days count: a duration of 36 hours is 129600 seconds
            // and becomes 1 day.
            const qint64 secs = qMax(0, icaldurationtype_as_int(icalproperty_get_duration(durProp)));
            length = allDay ? secs / 86400 : secs;
        }
        // A nominal span for finding candidates, taking each day as 86400 seconds; the overlap
        // test further down uses the real local midnights.
        const qint64 spanSecs = allDay ? length * 86400 : length;

        std::set<qint64> starts;
        // DTSTART is an occurrence whether or not the rule would produce it. As the set is ordered
        // and free of duplicates, an instant given by both an RRULE and an RDATE counts once.
        starts.insert(*startSecs);
        if (recurs) {
            for (icalproperty *rrule : propertiesOf(ev, ICAL_RRULE_PROPERTY))
                RecurrenceExpansion::addOccurrences(icalproperty_get_rrule(rrule), dtstart, spanSecs, m_window.from,
                                                    m_window.to, kLimits, m_spent, starts);
            for (icalproperty *rdate : propertiesOf(ev, ICAL_RDATE_PROPERTY)) {
                const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
                // An RDATE holds either a time or a period. Of a period only the start is used;
                // the length still comes from the event.
                const icaltimetype t = isUsable(value.time) ? value.time : value.period.start;
                if (const auto s = secondsOf(withZone(t, rdate, calendar)))
                    starts.insert(*s);
            }
            std::set<qint64> excluded = overridden;
            std::set<QDate> excludedDates;
            for (icalproperty *exdate : propertiesOf(ev, ICAL_EXDATE_PROPERTY)) {
                const icaltimetype t = propertyTime(exdate, calendar, icalproperty_get_exdate);
                // A date-only EXDATE on a timed event removes the occurrences on that whole day,
                // so it is kept as a date. Other exclusions are compared as exact instants and
                // have to match an occurrence to the second.
                if (t.is_date && !allDay && isUsable(t))
                    excludedDates.insert(QDate(t.year, t.month, t.day));
                else if (const auto s = secondsOf(t))
                    excluded.insert(*s);
            }
            // Exclusions are applied after the RRULE and RDATE starts are gathered, so they can
            // remove any of them, DTSTART included.
            for (auto it = starts.begin(); it != starts.end();) {
                const bool dropDate = !excludedDates.empty()
                    && excludedDates.count(QDateTime::fromSecsSinceEpoch(*it).toLocalTime().date()) > 0;
                if (excluded.count(*it) > 0 || dropDate)
                    it = starts.erase(it);
                else
                    ++it;
            }
        }

        const QString uid = QString::fromUtf8(icalcomponent_get_uid(ev));
        const auto title = textOf(icalcomponent_get_summary(ev));
        int emitted = 0;
        for (const qint64 s : starts) {
            QDateTime start;
            QDateTime end;
            if (allDay) {
                // The instant is turned back into a date and both ends are taken as the start of a
                // local day. Adding length times 86400 would miss midnight by an hour across a
                // clock change.
                const QDate day = QDateTime::fromSecsSinceEpoch(s).toLocalTime().date();
                start = day.startOfDay();
                end = day.addDays(length).startOfDay();
            } else {
                start = QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
                end = QDateTime::fromSecsSinceEpoch(s + length, Qt::UTC);
            }
            // Tested again here because DTSTART and the RDATEs were added without regard to the
            // window.
            if (!m_window.overlaps(start.toSecsSinceEpoch(), end.toSecsSinceEpoch()))
                continue;
            // Counts only what lies in the window, over all sources together. The starts are
            // ascending, so the earliest occurrences are the ones kept.
            if (++emitted > VdirEventStore::kMaxInstancesPerEvent)
                break;
            m_out.append(StoreEvent{uid, title, start, end, allDay, m_collection.color});
        }
    }

    const Window m_window;
    const Collection &m_collection;
    Budget &m_budget;
    QList<StoreEvent> &m_out;
    const std::function<bool()> m_spent;
    static constexpr RecurrenceExpansion::Limits kLimits{VdirEventStore::kMaxInstancesPerEvent,
                                                         VdirEventStore::kMaxRecurrenceSteps};
};

// Either the status or a COMPLETED property closes a to-do, so reopening one means clearing both.
// A to-do without a status is open.
bool isIncomplete(icalcomponent *todo)
{
    const icalproperty_status status = icalcomponent_get_status(todo);
    if (status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED)
        return false;
    return icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY) == nullptr;
}

// The master VTODO with `uid` in a parsed file.
icalcomponent *findTodo(icalcomponent *root, const QByteArray &uid)
{
    // Accepts a parsed file or a single calendar. An entry with a RECURRENCE-ID is passed over, as
    // it describes one occurrence and not the to-do itself. The result stays owned by `root`.
    for (icalcomponent *calendar : calendarsOf(root)) {
        for (icalcomponent *todo : childrenOf(calendar, ICAL_VTODO_COMPONENT)) {
            const char *id = icalcomponent_get_uid(todo);
            if (id && uid == id && !icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY))
                return todo;
        }
    }
    return nullptr;
}

void replaceProperty(icalcomponent *comp, icalproperty_kind kind, icalproperty *replacement)
{
    // Removes all copies, so repeated changes do not pile up properties. Removing only detaches a
    // property, hence the separate free; the replacement then belongs to the component.
    for (icalproperty *p : propertiesOf(comp, kind)) {
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
    }
    icalcomponent_add_property(comp, replacement);
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    // A file Brimlet creates is its user's alone (tasks can be private);
    // a file it rewrites keeps the mode it had.
    struct stat existing {
    };
    // The mask drops the file-type bits and keeps the permission bits. If the file cannot be
    // examined, usually because it is new, the mode is read and write for the owner.
    const mode_t mode =
        ::stat(QFile::encodeName(path).constData(), &existing) == 0 ? existing.st_mode & 07777 : S_IRUSR | S_IWUSR;
    // Writes to a temporary file that takes the target's place on commit(). Each early return
    // before that leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before anything is written, so private text does not sit in the temporary file under a
    // wider mode.
    if (::fchmod(file.handle(), mode) != 0)
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QByteArray textOfComponent(icalcomponent *root)
{
    // This variant returns a buffer that belongs to the caller, which is why it is copied and then
    // freed with free().
    char *text = icalcomponent_as_ical_string_r(root);
    if (!text)
        return {};
    const QByteArray bytes(text);
    free(text);
    return bytes;
}

bool writeComponent(const QString &path, icalcomponent *root)
{
    const QByteArray bytes = textOfComponent(root);
    // An empty text means the conversion failed; refusing it keeps a good file from being replaced
    // by an empty one.
    return !bytes.isEmpty() && writeAtomically(path, bytes);
}

// The items of a calendar other than its time zones.
QList<icalcomponent *> itemsOf(icalcomponent *calendar)
{
    QList<icalcomponent *> result;
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT)
            result.append(c);
    }
    return result;
}

bool hasUid(icalcomponent *c, const QByteArray &uid)
{
    const char *id = icalcomponent_get_uid(c);
    return id && uid == id;
}

// The calendar holding `uid`, reduced to that item and the time zones:
// everything needed to write the item back as it was.
QByteArray componentText(icalcomponent *root, const QByteArray &uid)
{
    for (icalcomponent *calendar : calendarsOf(root)) {
        if (!findTodo(calendar, uid))
            continue;
        // Works on a clone, because the caller goes on to use the original. Overrides sharing the
        // UID stay in, and the time zones are kept so that TZID parameters still resolve when the
        // text is parsed again.
        ComponentPtr copy(icalcomponent_new_clone(calendar));
        for (icalcomponent *c : itemsOf(copy.get())) {
            if (!hasUid(c, uid)) {
                icalcomponent_remove_component(copy.get(), c);
                icalcomponent_free(c);
            }
        }
        return textOfComponent(copy.get());
    }
    return {};
}

icaltimetype utcNow()
{
    return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
}

} // namespace

struct VdirState {
    VdirState(QString rootPath, const std::atomic<bool> &quit)
        : root(std::move(rootPath))
        , quitting(quit)
    {
    }

    const QString root;
    // The store is going: a scan stops between files.
    const std::atomic<bool> &quitting;
    // Keyed by absolute path. A map keeps its entries in place while others are added, which the
    // pointers in ItemFile depend on.
    std::map<QString, ParsedFile> cache;
    std::vector<Collection> collections;
    // UID of every listed VTODO → its file, from the last scan.
    QHash<QString, QString> todoFiles;

    // Every readable item file, in (folder, file name) order, parsed
    // through the cache; nothing when the root cannot be read.
    std::optional<std::vector<ItemFile>> scan()
    {
        const QDir rootDir(root);
        // An unreadable root gives nothing, whereas a readable one without items gives an empty
        // list, so callers can tell failure from an empty calendar. Quitting in mid-scan also
        // gives nothing.
        if (!rootDir.exists() || !QFileInfo(root).isReadable())
            return std::nullopt;
        collections.clear();
        const QStringList folders = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        collections.reserve(folders.size());
        for (const QString &name : folders) {
            Collection c;
            c.path = rootDir.filePath(name);
            if (const auto bytes = readSmallFile(c.path + QStringLiteral("/color"), 64))
                c.color = parseColor(*bytes);
            collections.push_back(std::move(c));
        }
        std::set<QString> seen;
        std::vector<ItemFile> items;
        // Starts only once the folder list is complete: the items point into `collections`, and
        // growing it afterwards could move its elements.
        for (const Collection &c : collections) {
            const QDir dir(c.path);
            const QFileInfoList files =
                dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
            for (const QFileInfo &info : files) {
                if (quitting.load(std::memory_order_relaxed))
                    return std::nullopt;
                if (info.size() > VdirEventStore::kMaxFileSize) {
                    qCDebug(lcServices) << "skipping oversized calendar item" << info.fileName();
                    continue;
                }
                const QString path = info.absoluteFilePath();
                seen.insert(path);
                ParsedFile &entry = cache[path];
                // A file that could not be read or parsed has no root, so it is tried again on
                // each scan even if unchanged. New contents also clear `overBudget`, giving the
                // file another chance to be expanded.
                if (entry.size != info.size() || entry.modified != info.lastModified() || !entry.root) {
                    entry.size = info.size();
                    entry.modified = info.lastModified();
                    entry.root.reset();
                    entry.overBudget = false;
                    if (const auto bytes = readSmallFile(path, VdirEventStore::kMaxFileSize))
                        entry.root.reset(icalparser_parse_string(bytes->constData()));
                }
                if (entry.root)
                    items.push_back(ItemFile{&c, path, entry.root.get(), &entry});
            }
        }
        // Drops the trees of files that are gone. Oversized files were not added to `seen`, so one
        // that has grown past the limit loses its entry as well.
        for (auto it = cache.begin(); it != cache.end();) {
            if (seen.count(it->first) == 0)
                it = cache.erase(it);
            else
                ++it;
        }
        return items;
    }

    std::optional<QList<StoreReminder>> reminders()
    {
        const auto files = scan();
        // Cleared even when the scan failed, so the map does not point at files from an earlier
        // state of the folders.
        todoFiles.clear();
        if (!files)
            return std::nullopt;
        QList<StoreReminder> result;
        for (const ItemFile &file : *files) {
            for (icalcomponent *calendar : calendarsOf(file.root)) {
                for (icalcomponent *todo : childrenOf(calendar, ICAL_VTODO_COMPONENT)) {
                    if (icalcomponent_get_first_property(todo, ICAL_RECURRENCEID_PROPERTY))
                        continue;
                    const char *uid = icalcomponent_get_uid(todo);
                    // Without a UID nothing could name it again to complete it.
                    if (!uid || !*uid)
                        continue;
                    const QString identifier = QString::fromUtf8(uid);
                    // If several files carry the same UID, the first in folder and file name order
                    // is the one listed and later changed.
                    if (todoFiles.contains(identifier))
                        continue;
                    // Recorded before the completion check: finished to-dos are not listed, but
                    // can still be located for removal or when restoring.
                    todoFiles.insert(identifier, file.path);
                    if (!isIncomplete(todo))
                        continue;
                    StoreReminder r;
                    r.identifier = identifier;
                    r.title = textOf(icalcomponent_get_summary(todo));
                    if (icalproperty *due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
                        // A due time that cannot be read leaves `due` unset; the reminder is
                        // listed all the same.
                        if (const auto s = secondsOf(propertyTime(due, calendar, icalproperty_get_due)))
                            r.due = QDateTime::fromSecsSinceEpoch(*s, Qt::UTC);
                    }
                    result.append(r);
                }
            }
        }
        return result;
    }

    // The file holding the VTODO `identifier`, parsed afresh, or nothing.
    std::pair<QString, ComponentPtr> locate(const QString &identifier)
    {
        if (identifier.isEmpty())
            return {};
        // An unknown UID may belong to a file added since the last scan, so the map is rebuilt
        // once. The list returned is ignored, as only the refilled map matters.
        if (!todoFiles.contains(identifier))
            reminders();
        const QString path = todoFiles.value(identifier);
        if (path.isEmpty())
            return {};
        // Read from disk and not taken from the cache: this picks up edits made since the scan,
        // and callers can alter the tree without changing the cached one.
        const auto bytes = readSmallFile(path, VdirEventStore::kMaxFileSize);
        if (!bytes)
            return {};
        ComponentPtr root(icalparser_parse_string(bytes->constData()));
        // The map may be out of date, so the file must still hold the to-do. If it does not, the
        // answer is nothing, without another scan.
        if (!root || !findTodo(root.get(), identifier.toUtf8()))
            return {};
        return {path, std::move(root)};
    }

    StoreWrite complete(const QString &identifier)
    {
        auto [path, root] = locate(identifier);
        if (!root)
            return StoreWrite::NotFound;
        // Cannot be null here, because locate() returns a tree only after finding the same UID in
        // it.
        icalcomponent *todo = findTodo(root.get(), identifier.toUtf8());
        const icaltimetype now = utcNow();
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
        replaceProperty(todo, ICAL_COMPLETED_PROPERTY, icalproperty_new_completed(now));
        replaceProperty(todo, ICAL_PERCENTCOMPLETE_PROPERTY, icalproperty_new_percentcomplete(100));
        replaceProperty(todo, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(now));
        replaceProperty(todo, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(now));
        // The raised sequence and the new timestamps let other calendar programs recognise this as
        // the newer revision; a to-do without a sequence goes from 0 to 1.
        icalcomponent_set_sequence(todo, icalcomponent_get_sequence(todo) + 1);
        return writeComponent(path, root.get()) ? StoreWrite::Done : StoreWrite::Failed;
    }

    StoreRemoval remove(const QString &identifier)
    {
        auto [path, root] = locate(identifier);
        if (!root)
            return {StoreWrite::NotFound, {}};
        const QByteArray uid = identifier.toUtf8();
        // Taken before the tree is altered, since this text is what a later restore writes back.
        const QByteArray component = componentText(root.get(), uid);
        // A file that holds other items too keeps them.
        bool others = false;
        for (icalcomponent *calendar : calendarsOf(root.get())) {
            for (icalcomponent *c : itemsOf(calendar))
                others = others || !hasUid(c, uid);
        }
        // With no other item left, the file would hold at most time zones, so it is deleted whole.
        if (!others) {
            if (!QFile::remove(path))
                return {StoreWrite::Failed, {}};
            // Forgotten only once the disk has changed; after a failure the entry stays and the
            // removal can be tried again.
            todoFiles.remove(identifier);
            return {StoreWrite::Done, component};
        }
        for (icalcomponent *calendar : calendarsOf(root.get())) {
            for (icalcomponent *todo : childrenOf(calendar, ICAL_VTODO_COMPONENT)) {
                const char *id = icalcomponent_get_uid(todo);
                // Matches overrides of the to-do as well, so no single occurrence is left behind
                // without its master.
                if (id && uid == id) {
                    icalcomponent_remove_component(calendar, todo);
                    icalcomponent_free(todo);
                }
            }
        }
        if (!writeComponent(path, root.get()))
            return {StoreWrite::Failed, {}};
        todoFiles.remove(identifier);
        return {StoreWrite::Done, component};
    }

    // Writes back a removed item: only a calendar whose items all carry
    // `identifier`, one of them its to-do.
    std::optional<QString> writeBack(const QString &identifier, const QByteArray &component)
    {
        // Each refusal here returns nothing before a file is created, and the caller then falls
        // back to building a plain to-do.
        if (identifier.isEmpty() || component.isEmpty() || component.size() > VdirEventStore::kMaxFileSize)
            return std::nullopt;
        ComponentPtr calendar(icalparser_parse_string(component.constData()));
        const QByteArray uid = identifier.toUtf8();
        // Text with several calendars parses to a wrapper component and is refused by this kind
        // check.
        if (!calendar || icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT
            || !findTodo(calendar.get(), uid))
            return std::nullopt;
        for (icalcomponent *c : itemsOf(calendar.get())) {
            if (!hasUid(c, uid))
                return std::nullopt;
        }
        // A restored to-do is open again, or the next fetch would drop it.
        icalcomponent *todo = findTodo(calendar.get(), uid);
        // Both marks of completion are cleared, since isIncomplete() looks at either of them.
        if (!isIncomplete(todo)) {
            icalcomponent_set_status(todo, ICAL_STATUS_NEEDSACTION);
            for (icalproperty *p : propertiesOf(todo, ICAL_COMPLETED_PROPERTY)) {
                icalcomponent_remove_property(todo, p);
                icalproperty_free(p);
            }
        }
        const QString path = newItemPath();
        if (path.isEmpty() || !writeComponent(path, calendar.get()))
            return std::nullopt;
        // Recorded at once, so completing or removing it next needs no scan first.
        todoFiles.insert(identifier, path);
        return identifier;
    }

    // A fresh file in the list for new reminders. The file name is ours,
    // never taken from the item's content.
    QString newItemPath()
    {
        const QString folder = root + QLatin1Char('/') + VdirEventStore::remindersFolderName();
        if (!QDir().mkpath(folder))
            return {};
        // The random name avoids clashes with files already in the folder; create() also uses it,
        // without ".ics", as the UID.
        return folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
            + QStringLiteral(".ics");
    }

    std::optional<QString> create(const QString &title, const std::optional<QDateTime> &due)
    {
        const QString path = newItemPath();
        if (path.isEmpty())
            return std::nullopt;
        const QString uid = QFileInfo(path).completeBaseName();

        ComponentPtr calendar(icalcomponent_new_vcalendar());
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Brimlet//Brimlet//EN"));
        icalcomponent *todo = icalcomponent_new_vtodo();
        const icaltimetype now = utcNow();
        icalcomponent_set_uid(todo, uid.toUtf8().constData());
        icalcomponent_set_dtstamp(todo, now);
        icalcomponent_add_property(todo, icalproperty_new_created(now));
        icalcomponent_set_summary(todo, title.toUtf8().constData());
        icalcomponent_set_status(todo, ICAL_STATUS_NEEDSACTION);
        // The due time is stored as a UTC instant, not as a date or in a named zone. An invalid
        // one is left out and the to-do has no due time.
        if (due && due->isValid()) {
            icalcomponent_add_property(todo,
                                       icalproperty_new_due(
                                           icaltime_from_timet_with_zone(time_t(due->toSecsSinceEpoch()), 0,
                                                                         icaltimezone_get_utc_timezone())));
        }
        // From here the calendar owns the to-do, and freeing the calendar frees both.
        icalcomponent_add_component(calendar.get(), todo);
        if (!writeComponent(path, calendar.get()))
            return std::nullopt;
        todoFiles.insert(uid, path);
        return uid;
    }
};

// The store's worker thread and everything only it touches.
struct VdirWorker {
    // `state` keeps a reference to `quitting`, so the flag has to stay declared before it and live
    // as long.
    VdirWorker(const QString &root, std::chrono::milliseconds budget)
        : state(root, quitting)
        , fileBudget(budget)
    {
    }

    // Set when the store goes: work in progress stops at its next step.
    std::atomic<bool> quitting{false};
    VdirState state;
    const std::chrono::milliseconds fileBudget;
    // Declared last so that it is destroyed (and drained) first.
    QThreadPool pool;

    std::optional<QList<StoreEvent>> events(const Window &window)
    {
        const auto files = state.scan();
        if (!files)
            return std::nullopt;
        QList<StoreEvent> out;
        for (const ItemFile &file : *files) {
            if (file.entry->overBudget)
                continue;
            // A new budget for each file, so one slow item does not use up the time of the rest.
            // Its events are gathered in a separate list, so a partial expansion can be thrown
            // away.
            Budget budget(fileBudget, quitting);
            QList<StoreEvent> fileEvents;
            EventExpander expander(window, *file.collection, budget, fileEvents);
            for (icalcomponent *calendar : calendarsOf(file.root))
                expander.expandCalendar(calendar);
            // Must come before the budget check: quitting makes spent() true as well, and the file
            // would then be marked as too slow for no reason.
            if (quitting.load())
                return std::nullopt;
            if (budget.spent()) {
                file.entry->overBudget = true;
                qCWarning(lcServices).noquote()
                    << "calendar item takes too long to expand, skipped until it changes:" << file.path;
                continue;
            }
            // Sorts within one file only; across files the result keeps the scan order. Events
            // with equal starts stay in the order they were expanded.
            std::stable_sort(fileEvents.begin(), fileEvents.end(),
                             [](const StoreEvent &a, const StoreEvent &b) { return a.start < b.start; });
            out.append(fileEvents);
        }
        return out;
    }
};

// Runs `work` on the worker with libical to itself; once the store is
// going, queued work answers `stopped` at once instead.
template<typename Result, typename Work>
QFuture<Result> onWorker(VdirWorker *worker, Result stopped, Work work)
{
    // The bare pointer stays valid because the destructor deletes the worker only after the pool
    // has drained, and otherwise leaves it in place.
    return QtConcurrent::run(&worker->pool, [worker, stopped = std::move(stopped), work = std::move(work)]() -> Result {
        // Checked before taking the lock, so queued work need not wait for another store just to
        // be turned away.
        if (worker->quitting.load())
            return stopped;
        QMutexLocker lock(&libicalMutex());
        return work(*worker);
    });
}

VdirEventStore::VdirEventStore(const QString &root, QObject *parent, std::chrono::milliseconds fileBudget)
    : QObject(parent)
    , m_root(QDir::cleanPath(root))
    , m_worker(new VdirWorker(m_root, fileBudget))
{
    // One thread makes the calls run one after another, which lets VdirState do without a lock of
    // its own. More threads would break the pointers a scan hands out.
    m_worker->pool.setMaxThreadCount(1);
    m_worker->pool.setExpiryTimeout(30000);
    // A malformed foreign file must never abort the process.
    icalerror_set_errors_are_fatal(0);
}

VdirEventStore::~VdirEventStore()
{
    // Set before waiting, so running work stops at its next check and queued work returns straight
    // away.
    m_worker->quitting = true;
    if (!m_worker->pool.waitForDone(kQuitWaitMs)) {
        // Stuck inside one libical call: quitting must not wait for it, so
        // the worker and what it uses are left to the end of the process.
        qCWarning(lcServices) << "calendar worker still busy; not waiting for it";
        return;
    }
    // Deleting the worker frees its cached libical trees, and another store may be using libical
    // at that moment.
    QMutexLocker lock(&libicalMutex());
    delete m_worker;
}

QString VdirEventStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/brimlet/calendars");
}

QFuture<bool> VdirEventStore::requestAccess()
{
    // The root is captured by value, as this work can still be running after the store object is
    // gone.
    return onWorker(m_worker, false, [root = m_root](VdirWorker &) {
        if (!QDir().mkpath(root)) {
            qCWarning(lcServices) << "calendar folder cannot be created:" << root;
            return false;
        }
        const QFileInfo info(root);
        const bool ok = info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable();
        if (!ok)
            qCWarning(lcServices) << "calendar folder is not readable and writable:" << root;
        return ok;
    });
}

QFuture<std::optional<QList<StoreEvent>>> VdirEventStore::events(const QDateTime &from, const QDateTime &to)
{
    // The bounds become epoch seconds here, so the worker compares plain numbers whatever time
    // zones the caller used.
    const Window window{from.toSecsSinceEpoch(), to.toSecsSinceEpoch()};
    return onWorker(m_worker, std::optional<QList<StoreEvent>>(),
                    [window](VdirWorker &worker) { return worker.events(window); });
}

QFuture<std::optional<QList<StoreReminder>>> VdirEventStore::incompleteReminders()
{
    return onWorker(m_worker, std::optional<QList<StoreReminder>>(),
                    [](VdirWorker &worker) { return worker.state.reminders(); });
}

QFuture<StoreWrite> VdirEventStore::completeReminder(const QString &identifier)
{
    // A call cut off by quitting answers Failed, because NotFound would claim that the to-do had
    // been looked for.
    return onWorker(m_worker, StoreWrite::Failed,
                    [identifier](VdirWorker &worker) { return worker.state.complete(identifier); });
}

QFuture<StoreRemoval> VdirEventStore::removeReminder(const QString &identifier)
{
    return onWorker(m_worker, StoreRemoval(),
                    [identifier](VdirWorker &worker) { return worker.state.remove(identifier); });
}

QFuture<std::optional<QString>> VdirEventStore::createReminder(const QString &title,
                                                               const std::optional<QDateTime> &due)
{
    return onWorker(m_worker, std::optional<QString>(),
                    [title, due](VdirWorker &worker) { return worker.state.create(title, due); });
}

QFuture<std::optional<QString>> VdirEventStore::restoreReminder(const QString &identifier, const QString &title,
                                                                const std::optional<QDateTime> &due,
                                                                const QByteArray &component)
{
    return onWorker(m_worker, std::optional<QString>(),
                    [identifier, title, due, component](VdirWorker &worker) -> std::optional<QString> {
                        VdirState &state = worker.state;
                        // Tries three ways in turn. A to-do still on disk, finished or not, is
                        // left alone, so restoring twice makes no copy; otherwise the saved text
                        // is written back under its old UID.
                        if (state.locate(identifier).second)
                            return identifier;
                        if (const auto back = state.writeBack(identifier, component))
                            return back;
                        // The last resort keeps only the title and due time and gives the to-do a
                        // new UID, so callers must go on with the identifier returned here.
                        return state.create(title, due);
                    });
}
