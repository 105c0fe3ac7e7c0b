#include "VdirEventStore.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <QtConcurrent>

#include <libical/ical.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

struct ParsedFile {
    qint64 size = -1;
    QDateTime modified;
    ComponentPtr root;
};

struct Collection {
    QString path;
    std::optional<QColor> color;
};

struct ItemFile {
    const Collection *collection;
    QString path;
    icalcomponent *root;
};

// "#RRGGBB" or "#RRGGBBAA" as vdirsyncer writes them.
std::optional<QColor> parseColor(const QByteArray &raw)
{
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
    static QMutex mutex;
    return mutex;
}

std::optional<QByteArray> readSmallFile(const QString &path, qint64 limit)
{
    // Only regular files: opening a FIFO would block the worker.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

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
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    return zone;
}

icaltimetype withZone(icaltimetype t, icalproperty *prop, icalcomponent *calendar)
{
    if (t.is_date || icaltime_is_utc(t))
        return t;
    t.zone = zoneOf(prop, calendar);
    return t;
}

bool isUsable(const icaltimetype &t)
{
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year > 0 && t.year < 10000;
}

// Seconds since the Unix epoch; dates start at local midnight and
// floating times are local.
std::optional<qint64> secondsOf(const icaltimetype &t)
{
    if (!isUsable(t))
        return std::nullopt;
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid())
        return std::nullopt;
    if (t.is_date)
        return date.startOfDay().toSecsSinceEpoch();
    if (icaltime_is_utc(t) || t.zone)
        return qint64(icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone()));
    const QTime time(t.hour, t.minute, qMin(t.second, 59));
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

// An instant written as a time of `like`'s kind (same zone, floating or date).
icaltimetype sameKindAs(qint64 seconds, const icaltimetype &like)
{
    if (like.zone || icaltime_is_utc(like)) {
        const icaltimezone *zone = like.zone ? like.zone : icaltimezone_get_utc_timezone();
        return icaltime_from_timet_with_zone(time_t(seconds), like.is_date, zone);
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    icaltimetype t = icaltime_null_time();
    t.year = local.date().year();
    t.month = local.date().month();
    t.day = local.date().day();
    t.is_date = like.is_date;
    if (!like.is_date) {
        t.hour = local.time().hour();
        t.minute = local.time().minute();
        t.second = local.time().second();
    }
    return t;
}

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

class EventExpander
{
public:
    EventExpander(const Window &window, const Collection &collection, QList<StoreEvent> &out)
        : m_window(window), m_collection(collection), m_out(out)
    {
    }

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
            const bool isOverride = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            const QString uid = QString::fromUtf8(icalcomponent_get_uid(ev));
            expandEvent(ev, calendar, isOverride ? std::set<qint64>{} : overridden.value(uid), !isOverride);
        }
    }

private:
    void expandEvent(icalcomponent *ev, icalcomponent *calendar, const std::set<qint64> &overridden,
                     bool recurs)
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
        if (icalproperty *dtendProp = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY)) {
            const icaltimetype dtend = propertyTime(dtendProp, calendar, icalproperty_get_dtend);
            if (allDay && dtend.is_date && isUsable(dtend)) {
                length = qMax<qint64>(0, QDate(dtstart.year, dtstart.month, dtstart.day)
                                             .daysTo(QDate(dtend.year, dtend.month, dtend.day)));
            } else if (const auto endSecs = secondsOf(dtend)) {
                length = allDay ? qMax<qint64>(0, (*endSecs - *startSecs) / 86400) : qMax<qint64>(0, *endSecs - *startSecs);
            }
        } else if (icalproperty *durProp = icalcomponent_get_first_property(ev, ICAL_DURATION_PROPERTY)) {
            const qint64 secs = qMax(0, icaldurationtype_as_int(icalproperty_get_duration(durProp)));
            length = allDay ? secs / 86400 : secs;
        }
        const qint64 spanSecs = allDay ? length * 86400 : length;

        std::set<qint64> starts;
        starts.insert(*startSecs);
        if (recurs) {
            for (icalproperty *rrule : propertiesOf(ev, ICAL_RRULE_PROPERTY))
                addRuleOccurrences(icalproperty_get_rrule(rrule), dtstart, spanSecs, starts);
            for (icalproperty *rdate : propertiesOf(ev, ICAL_RDATE_PROPERTY)) {
                const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
                const icaltimetype t = isUsable(value.time) ? value.time : value.period.start;
                if (const auto s = secondsOf(withZone(t, rdate, calendar)))
                    starts.insert(*s);
            }
            std::set<qint64> excluded = overridden;
            std::set<QDate> excludedDates;
            for (icalproperty *exdate : propertiesOf(ev, ICAL_EXDATE_PROPERTY)) {
                const icaltimetype t = propertyTime(exdate, calendar, icalproperty_get_exdate);
                if (t.is_date && !allDay && isUsable(t))
                    excludedDates.insert(QDate(t.year, t.month, t.day));
                else if (const auto s = secondsOf(t))
                    excluded.insert(*s);
            }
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
                const QDate day = QDateTime::fromSecsSinceEpoch(s).toLocalTime().date();
                start = day.startOfDay();
                end = day.addDays(length).startOfDay();
            } else {
                start = QDateTime::fromSecsSinceEpoch(s, Qt::UTC);
                end = QDateTime::fromSecsSinceEpoch(s + length, Qt::UTC);
            }
            if (!m_window.overlaps(start.toSecsSinceEpoch(), end.toSecsSinceEpoch()))
                continue;
            if (++emitted > VdirEventStore::kMaxInstancesPerEvent)
                break;
            m_out.append(StoreEvent{uid, title, start, end, allDay, m_collection.color});
        }
    }

    void addRuleOccurrences(icalrecurrencetype rule, const icaltimetype &dtstart, qint64 spanSecs,
                            std::set<qint64> &starts)
    {
        icalrecur_iterator *iter = icalrecur_iterator_new(rule, dtstart);
        if (!iter)
            return;
        // Skip ahead to the window where the rule allows it (COUNT rules
        // must be walked from the start).
        const auto startSecs = secondsOf(dtstart);
        const qint64 skipTo = m_window.from - spanSecs - 86400;
        if (rule.count == 0 && startSecs && skipTo > *startSecs) {
            if (!icalrecur_iterator_set_start(iter, sameKindAs(skipTo, dtstart))) {
                icalrecur_iterator_free(iter);
                iter = icalrecur_iterator_new(rule, dtstart);
                if (!iter)
                    return;
            }
        }
        int inWindow = 0;
        for (int step = 0; step < VdirEventStore::kMaxRecurrenceSteps; ++step) {
            icaltimetype occurrence = icalrecur_iterator_next(iter);
            if (icaltime_is_null_time(occurrence))
                break;
            if (!dtstart.is_date)
                occurrence.zone = dtstart.zone;
            const auto s = secondsOf(occurrence);
            if (!s)
                break;
            if (*s >= m_window.to)
                break;
            if (*s + spanSecs >= m_window.from) {
                starts.insert(*s);
                if (++inWindow >= VdirEventStore::kMaxInstancesPerEvent)
                    break;
            }
        }
        icalrecur_iterator_free(iter);
    }

    const Window m_window;
    const Collection &m_collection;
    QList<StoreEvent> &m_out;
};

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
    for (icalproperty *p : propertiesOf(comp, kind)) {
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
    }
    icalcomponent_add_property(comp, replacement);
}

bool writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writeComponent(const QString &path, icalcomponent *root)
{
    char *text = icalcomponent_as_ical_string_r(root);
    if (!text)
        return false;
    const QByteArray bytes(text);
    free(text);
    return writeAtomically(path, bytes);
}

icaltimetype utcNow()
{
    return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
}

} // namespace

struct VdirState {
    explicit VdirState(QString rootPath) : root(std::move(rootPath)) {}

    const QString root;
    std::map<QString, ParsedFile> cache;
    std::vector<Collection> collections;
    // UID of every listed VTODO → its file, from the last scan.
    QHash<QString, QString> todoFiles;

    // Every readable item file, in (folder, file name) order, parsed
    // through the cache; nothing when the root cannot be read.
    std::optional<std::vector<ItemFile>> scan()
    {
        const QDir rootDir(root);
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
        for (const Collection &c : collections) {
            const QDir dir(c.path);
            const QFileInfoList files =
                dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
            for (const QFileInfo &info : files) {
                if (info.size() > VdirEventStore::kMaxFileSize) {
                    qCDebug(lcServices) << "skipping oversized calendar item" << info.fileName();
                    continue;
                }
                const QString path = info.absoluteFilePath();
                seen.insert(path);
                ParsedFile &entry = cache[path];
                if (entry.size != info.size() || entry.modified != info.lastModified() || !entry.root) {
                    entry.size = info.size();
                    entry.modified = info.lastModified();
                    entry.root.reset();
                    if (const auto bytes = readSmallFile(path, VdirEventStore::kMaxFileSize))
                        entry.root.reset(icalparser_parse_string(bytes->constData()));
                }
                if (entry.root)
                    items.push_back(ItemFile{&c, path, entry.root.get()});
            }
        }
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
                    if (todoFiles.contains(identifier))
                        continue;
                    todoFiles.insert(identifier, file.path);
                    if (!isIncomplete(todo))
                        continue;
                    StoreReminder r;
                    r.identifier = identifier;
                    r.title = textOf(icalcomponent_get_summary(todo));
                    if (icalproperty *due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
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
        if (!todoFiles.contains(identifier))
            reminders();
        const QString path = todoFiles.value(identifier);
        if (path.isEmpty())
            return {};
        const auto bytes = readSmallFile(path, VdirEventStore::kMaxFileSize);
        if (!bytes)
            return {};
        ComponentPtr root(icalparser_parse_string(bytes->constData()));
        if (!root || !findTodo(root.get(), identifier.toUtf8()))
            return {};
        return {path, std::move(root)};
    }

    StoreWrite complete(const QString &identifier)
    {
        auto [path, root] = locate(identifier);
        if (!root)
            return StoreWrite::NotFound;
        icalcomponent *todo = findTodo(root.get(), identifier.toUtf8());
        const icaltimetype now = utcNow();
        icalcomponent_set_status(todo, ICAL_STATUS_COMPLETED);
        replaceProperty(todo, ICAL_COMPLETED_PROPERTY, icalproperty_new_completed(now));
        replaceProperty(todo, ICAL_PERCENTCOMPLETE_PROPERTY, icalproperty_new_percentcomplete(100));
        replaceProperty(todo, ICAL_LASTMODIFIED_PROPERTY, icalproperty_new_lastmodified(now));
        replaceProperty(todo, ICAL_DTSTAMP_PROPERTY, icalproperty_new_dtstamp(now));
        icalcomponent_set_sequence(todo, icalcomponent_get_sequence(todo) + 1);
        return writeComponent(path, root.get()) ? StoreWrite::Done : StoreWrite::Failed;
    }

    StoreWrite remove(const QString &identifier)
    {
        auto [path, root] = locate(identifier);
        if (!root)
            return StoreWrite::NotFound;
        const QByteArray uid = identifier.toUtf8();
        // A file that holds other items too keeps them.
        bool others = false;
        for (icalcomponent *calendar : calendarsOf(root.get())) {
            for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
                if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
                    continue;
                const char *id = icalcomponent_get_uid(c);
                if (!id || uid != id)
                    others = true;
            }
        }
        if (!others) {
            if (!QFile::remove(path))
                return StoreWrite::Failed;
            todoFiles.remove(identifier);
            return StoreWrite::Done;
        }
        for (icalcomponent *calendar : calendarsOf(root.get())) {
            for (icalcomponent *todo : childrenOf(calendar, ICAL_VTODO_COMPONENT)) {
                const char *id = icalcomponent_get_uid(todo);
                if (id && uid == id) {
                    icalcomponent_remove_component(calendar, todo);
                    icalcomponent_free(todo);
                }
            }
        }
        if (!writeComponent(path, root.get()))
            return StoreWrite::Failed;
        todoFiles.remove(identifier);
        return StoreWrite::Done;
    }

    std::optional<QString> create(const QString &title, const std::optional<QDateTime> &due)
    {
        const QString folder = root + QLatin1Char('/') + VdirEventStore::remindersFolderName();
        if (!QDir().mkpath(folder))
            return std::nullopt;
        // The file name is ours, never taken from the item's content.
        const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString path = folder + QLatin1Char('/') + uid + QStringLiteral(".ics");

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
        if (due && due->isValid()) {
            icalcomponent_add_property(todo, icalproperty_new_due(icaltime_from_timet_with_zone(
                                                 time_t(due->toSecsSinceEpoch()), 0,
                                                 icaltimezone_get_utc_timezone())));
        }
        icalcomponent_add_component(calendar.get(), todo);
        if (!writeComponent(path, calendar.get()))
            return std::nullopt;
        todoFiles.insert(uid, path);
        return uid;
    }
};

VdirEventStore::VdirEventStore(const QString &root, QObject *parent)
    : QObject(parent), m_root(QDir::cleanPath(root)), m_state(std::make_unique<VdirState>(m_root))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(30000);
    // A malformed foreign file must never abort the process.
    icalerror_set_errors_are_fatal(0);
}

VdirEventStore::~VdirEventStore()
{
    m_pool.waitForDone();
    QMutexLocker lock(&libicalMutex());
    m_state.reset();
}

QString VdirEventStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/brimlet/calendars");
}

QFuture<bool> VdirEventStore::requestAccess()
{
    return QtConcurrent::run(&m_pool, [root = m_root] {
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
    const Window window{from.toSecsSinceEpoch(), to.toSecsSinceEpoch()};
    return QtConcurrent::run(&m_pool, [state = m_state.get(), window]() -> std::optional<QList<StoreEvent>> {
        QMutexLocker lock(&libicalMutex());
        const auto files = state->scan();
        if (!files)
            return std::nullopt;
        QList<StoreEvent> out;
        for (const ItemFile &file : *files) {
            QList<StoreEvent> fileEvents;
            EventExpander expander(window, *file.collection, fileEvents);
            for (icalcomponent *calendar : calendarsOf(file.root))
                expander.expandCalendar(calendar);
            std::stable_sort(fileEvents.begin(), fileEvents.end(),
                             [](const StoreEvent &a, const StoreEvent &b) { return a.start < b.start; });
            out.append(fileEvents);
        }
        return out;
    });
}

QFuture<std::optional<QList<StoreReminder>>> VdirEventStore::incompleteReminders()
{
    return QtConcurrent::run(&m_pool, [state = m_state.get()] {
        QMutexLocker lock(&libicalMutex());
        return state->reminders();
    });
}

QFuture<StoreWrite> VdirEventStore::completeReminder(const QString &identifier)
{
    return QtConcurrent::run(&m_pool, [state = m_state.get(), identifier] {
        QMutexLocker lock(&libicalMutex());
        return state->complete(identifier);
    });
}

QFuture<StoreWrite> VdirEventStore::removeReminder(const QString &identifier)
{
    return QtConcurrent::run(&m_pool, [state = m_state.get(), identifier] {
        QMutexLocker lock(&libicalMutex());
        return state->remove(identifier);
    });
}

QFuture<std::optional<QString>> VdirEventStore::createReminder(const QString &title,
                                                               const std::optional<QDateTime> &due)
{
    return QtConcurrent::run(&m_pool, [state = m_state.get(), title, due] {
        QMutexLocker lock(&libicalMutex());
        return state->create(title, due);
    });
}

QFuture<std::optional<QString>> VdirEventStore::restoreReminder(const QString &identifier, const QString &title,
                                                                const std::optional<QDateTime> &due)
{
    return QtConcurrent::run(&m_pool, [state = m_state.get(), identifier, title, due]() -> std::optional<QString> {
        QMutexLocker lock(&libicalMutex());
        if (state->locate(identifier).second)
            return identifier;
        return state->create(title, due);
    });
}
