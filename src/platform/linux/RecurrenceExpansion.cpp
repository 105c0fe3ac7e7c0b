/*
 * Expands an iCalendar recurrence rule into the start times, as epoch seconds, that touch a
 * window. addOccurrences makes a Walk, which drops rules that can never match and turns COUNT into
 * UNTIL where the last date can be computed, so that it may skip ahead to the window. Rules
 * stepping by days or longer are walked by libical alone; for those stepping by hours, minutes or
 * seconds the days are picked here and libical steps within each. Both paths hand each occurrence
 * to take(), which applies the window and the limits and says when to stop.
 */
#include "RecurrenceExpansion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace RecurrenceExpansion {

// Years outside 1 to 9999 count as unusable, like null or malformed times; secondsOf then gives
// nothing, and take() ends the walk.
bool isUsable(const icaltimetype &t)
{
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year > 0 && t.year < 10000;
}

// Reads the time by its kind: a date as the start of that day in local time, a UTC or zoned time
// through its zone, a floating time in local time.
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
    // A leap second (60) is read as 59, because QTime accepts no 60.
    const QTime time(t.hour, t.minute, qMin(t.second, 59));
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

// The way back from secondsOf: the same instant, written in the zone and date or time form of
// `like`, so that it can be compared with or handed to a rule starting at `like`.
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

} // namespace RecurrenceExpansion

namespace {

using namespace RecurrenceExpansion;

// libical ends each BY list with ICAL_RECURRENCE_ARRAY_MAX; in the first place it means the part
// is absent.
template<size_t N>
bool hasParts(const short (&parts)[N])
{
    return parts[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

template<size_t N>
QList<int> partsOf(const short (&parts)[N])
{
    QList<int> out;
    // The bound on N matters for a full list, which may have no end mark.
    for (size_t i = 0; i < N && parts[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        out.append(parts[i]);
    return out;
}

// Ending the list at its first place is enough, as readers stop there.
template<size_t N>
void clearParts(short (&parts)[N])
{
    parts[0] = ICAL_RECURRENCE_ARRAY_MAX;
}

QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out.append(i);
    return out;
}

bool isSubDaily(icalrecurrencetype_frequency freq)
{
    return freq == ICAL_SECONDLY_RECURRENCE || freq == ICAL_MINUTELY_RECURRENCE || freq == ICAL_HOURLY_RECURRENCE;
}

// The default of a day also covers weekly and longer rules, so callers ask only for rules that
// pass isSubDaily.
qint64 unitSeconds(icalrecurrencetype_frequency freq)
{
    switch (freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    default:
        return 86400;
    }
}

// An interval of 0 is taken as 1; firstOnDay divides by the step made from it.
qint64 intervalOf(const icalrecurrencetype &rule)
{
    return qMax<qint64>(1, rule.interval);
}

bool hasDayParts(const icalrecurrencetype &rule)
{
    return hasParts(rule.by_month) || hasParts(rule.by_month_day) || hasParts(rule.by_year_day) || hasParts(rule.by_day)
        || hasParts(rule.by_week_no);
}

bool hasAnyParts(const icalrecurrencetype &rule)
{
    return hasDayParts(rule) || hasParts(rule.by_hour) || hasParts(rule.by_minute) || hasParts(rule.by_second)
        || hasParts(rule.by_set_pos);
}

// Wall-clock fields of a time as seconds, read as if they were UTC: the
// arithmetic libical does on recurrences.
QDateTime wallOf(const icaltimetype &t)
{
    return QDateTime(QDate(t.year, t.month, t.day),
                     t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, qMin(t.second, 59)), Qt::UTC);
}

// Replaces only the calendar and clock fields, so the zone and the date form of `like` carry over.
icaltimetype withWall(const QDateTime &wall, const icaltimetype &like)
{
    icaltimetype t = like;
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    if (!like.is_date) {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    return t;
}

// Whether a date with a month of BYMONTH and a day of BYMONTHDAY exists.
bool monthDaysMeet(const icalrecurrencetype &rule)
{
    if (!hasParts(rule.by_month_day))
        return true;
    const QList<int> days = partsOf(rule.by_month_day);
    QList<int> months = range(1, 12);
    if (hasParts(rule.by_month)) {
        months.clear();
        // The stored month may carry a leap-month flag, which this call strips.
        for (int m : partsOf(rule.by_month))
            months.append(icalrecurrencetype_month_month(short(m)));
    }
    for (int m : months) {
        if (m < 1 || m > 12)
            continue;
        // February counts as 29 days so that leap-day rules stay: BYMONTH=2 with BYMONTHDAY=29
        // passes, with 30 it fails. Negative days count from the month's end, so their size is
        // held to the same length.
        const int length = m == 2 ? 29 : QDate(2001, m, 1).daysInMonth();
        for (int d : days) {
            if (d != 0 && std::abs(d) <= length)
                return true;
        }
    }
    return false;
}

// Whether stepping a whole number of days from DTSTART ever lands on a
// weekday of BYDAY.
bool weekdaysMeet(const icalrecurrencetype &rule, const icaltimetype &dtstart)
{
    if (!hasParts(rule.by_day))
        return true;
    qint64 days = 0;
    if (rule.freq == ICAL_DAILY_RECURRENCE)
        days = intervalOf(rule);
    else if (isSubDaily(rule.freq) && intervalOf(rule) * unitSeconds(rule.freq) % 86400 == 0)
        days = intervalOf(rule) * unitSeconds(rule.freq) / 86400;
    // The step is no whole number of days, so nothing is ruled out here.
    if (days == 0)
        return true;
    // Stepping by `days` reaches the weekdays that differ from the first by a multiple of g, which
    // is 7 for whole weeks and otherwise 1. INTERVAL=14 from a Monday (2) never reaches a Tuesday
    // (3), as 1 % 7 is not 0.
    const qint64 g = std::gcd(days, qint64(7));
    const int first = icaltime_day_of_week(dtstart);
    for (int v : partsOf(rule.by_day)) {
        // A numbered weekday, such as the second Monday, is not judged here and counts as
        // reachable.
        if (icalrecurrencetype_day_position(short(v)) != 0)
            return true;
        const int weekday = int(icalrecurrencetype_day_day_of_week(short(v)));
        // The second modulo keeps a negative difference in range: weekday 2 from first 5 with g 7
        // gives -3, then 4.
        if (((weekday - first) % g + g) % g == 0)
            return true;
    }
    return false;
}

// Whether a rule stepping by hours, minutes or seconds ever lands on a
// time of day its BYHOUR, BYMINUTE and BYSECOND allow.
bool timesMeet(const icalrecurrencetype &rule, const icaltimetype &dtstart)
{
    if (!isSubDaily(rule.freq))
        return true;
    const qint64 unit = unitSeconds(rule.freq);
    // Over the days, the rule reaches the slots that equal its first one modulo g. Every 6 hours
    // from 09:00, g is gcd(6, 24) = 6 and the hours are 3, 9, 15 and 21, so BYHOUR=10 can never
    // match. With g 1 every slot is reached.
    const qint64 g = std::gcd(intervalOf(rule), 86400 / unit);
    if (g == 1)
        return true;
    const auto limited = [](const QList<int> &values, int last) {
        QList<int> out;
        for (int v : values) {
            if (v >= 0 && v <= last)
                out.append(v);
        }
        return out;
    };
    const QList<int> hours = hasParts(rule.by_hour) ? limited(partsOf(rule.by_hour), 23) : range(0, 23);
    // BYMINUTE narrows only rules stepping by minutes or seconds, and BYSECOND only those by
    // seconds; for coarser steps they expand a slot and cannot rule it out.
    const QList<int> minutes =
        unit <= 60 && hasParts(rule.by_minute) ? limited(partsOf(rule.by_minute), 59) : range(0, 59);
    const QList<int> seconds =
        unit == 1 && hasParts(rule.by_second) ? limited(partsOf(rule.by_second), 59) : range(0, 59);
    // The slot DTSTART lies in, by whole division: 09:30 is slot 9 for hourly rules and 570 for
    // minutely ones.
    const qint64 first = (qint64(dtstart.hour) * 3600 + dtstart.minute * 60 + dtstart.second) / unit;
    const auto reachable = [&](qint64 slot) { return ((slot - first) % g + g) % g == 0; };
    for (int h : hours) {
        if (unit == 3600) {
            if (reachable(h))
                return true;
            continue;
        }
        for (int m : minutes) {
            if (unit == 60) {
                if (reachable(h * 60 + m))
                    return true;
                continue;
            }
            for (int s : seconds) {
                if (reachable(qint64(h) * 3600 + m * 60 + s))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

namespace RecurrenceExpansion {

// False means no occurrence can exist. True promises none, because each test looks at its own
// parts without the others.
bool canRecur(const icalrecurrencetype &rule, const icaltimetype &dtstart)
{
    return monthDaysMeet(rule) && weekdaysMeet(rule, dtstart) && timesMeet(rule, dtstart);
}

// Swaps COUNT for the UNTIL of the last occurrence, so the walk need not count from DTSTART. Daily
// with INTERVAL=2 and COUNT=5 from 1 March takes 4 * 2 = 8 days and ends on 9 March. Any BY part
// breaks this sum, since a step may then give no occurrence or several.
std::optional<icalrecurrencetype> asUntilRule(icalrecurrencetype rule, const icaltimetype &dtstart)
{
    if (rule.count <= 0 || hasAnyParts(rule))
        return std::nullopt;
    // DTSTART is the first occurrence, so COUNT - 1 steps remain.
    const qint64 steps = qint64(rule.count - 1) * intervalOf(rule);
    const QDateTime first = wallOf(dtstart);
    // Far beyond any window: the rule may as well never end.
    constexpr qint64 kFarDays = 4'000'000;
    QDateTime last;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        if (steps <= kFarDays * 86400 / unitSeconds(rule.freq))
            last = first.addSecs(steps * unitSeconds(rule.freq));
        break;
    case ICAL_DAILY_RECURRENCE:
        if (steps <= kFarDays)
            last = first.addDays(steps);
        break;
    case ICAL_WEEKLY_RECURRENCE:
        if (steps <= kFarDays / 7)
            last = first.addDays(steps * 7);
        break;
    case ICAL_MONTHLY_RECURRENCE:
        // Shorter months lack days after the 28th. A recurrence passes over such months, while
        // addMonths would move to their last day, so the sum would be wrong.
        if (dtstart.day > 28)
            return std::nullopt;
        if (steps <= kFarDays / 28)
            last = first.addMonths(int(steps));
        break;
    case ICAL_YEARLY_RECURRENCE:
        // 29 February has the same trouble in common years.
        if (dtstart.month == 2 && dtstart.day == 29)
            return std::nullopt;
        if (steps <= 10000)
            last = first.addYears(int(steps));
        break;
    default:
        return std::nullopt;
    }
    rule.count = 0;
    // A `last` left unset because it is too far off, or one past year 9999, gives a null UNTIL,
    // meaning no end.
    rule.until = last.isValid() && last.date().year() < 10000 ? withWall(last, dtstart) : icaltime_null_time();
    return rule;
}

} // namespace RecurrenceExpansion

namespace {

// The first occurrence of a rule stepping within days on `day`, not
// before `notBefore` (wall clock). libical passes over the first match of
// a day when it starts between matches, so each day starts on one.
std::optional<QDateTime> firstOnDay(const icalrecurrencetype &rule, const icaltimetype &dtstart, const QDate &day,
                                    const QDateTime &notBefore)
{
    const qint64 unit = unitSeconds(rule.freq);
    // The search below returns its first hit, so the lists must ascend, and BY parts may come in
    // any order.
    const auto sorted = [](QList<int> values, int last) {
        values.removeIf([last](int v) { return v < 0 || v > last; });
        std::sort(values.begin(), values.end());
        return values;
    };
    // Parts of a finer unit than the step expand it; absent, they are DTSTART's.
    const auto finer = [&](const auto &parts, int own) {
        return hasParts(parts) ? sorted(partsOf(parts), 59) : QList<int>{own};
    };
    const QList<int> hours = hasParts(rule.by_hour) ? sorted(partsOf(rule.by_hour), 23) : range(0, 23);
    const QList<int> minutes = unit == 3600
        ? finer(rule.by_minute, dtstart.minute)
        : (hasParts(rule.by_minute) ? sorted(partsOf(rule.by_minute), 59) : range(0, 59));
    const QList<int> seconds = unit == 1
        ? (hasParts(rule.by_second) ? sorted(partsOf(rule.by_second), 59) : range(0, 59))
        : finer(rule.by_second, qMin(dtstart.second, 59));
    const qint64 step = intervalOf(rule) * unit;
    const qint64 first = wallOf(dtstart).toSecsSinceEpoch();
    // DTSTART's step: its hour for hourly rules, its minute for minutely ones.
    const qint64 firstStep = first
        - (unit == 3600     ? dtstart.minute * 60 + dtstart.second
               : unit == 60 ? dtstart.second
                            : 0);
    const qint64 dayStart = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 earliest = notBefore.toSecsSinceEpoch();
    for (int h : hours) {
        for (int m : minutes) {
            // Minutes and seconds that expand a step belong to the same step, so its start is what
            // gets tested against INTERVAL. For an hourly rule 11:30 is tested as 11:00.
            const qint64 stepStart = dayStart + h * 3600 + (unit <= 60 ? m * 60 : 0);
            for (int sec : seconds) {
                const qint64 t = dayStart + h * 3600 + m * 60 + sec;
                const qint64 at = unit == 1 ? t : stepStart;
                // With INTERVAL=2 from 09:30 and BYMINUTE=0,30, firstStep is 09:00: 10:00 is 3600
                // seconds on and fails, 11:00 is 7200 on and passes. On DTSTART's own day,
                // `earliest` keeps 09:00 itself out.
                if (t >= earliest && at >= firstStep && (at - firstStep) % step == 0)
                    return QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
            }
        }
    }
    return std::nullopt;
}

// Whether a day passes the day parts of a rule stepping within days.
bool dayMatches(const icalrecurrencetype &rule, const QDate &day)
{
    // A negative part counts from the end: in a month of 31 days, day 31 also matches -1 and day
    // 30 matches -2.
    const auto signedIn = [](const QList<int> &values, int n, int length) {
        return values.contains(n) || values.contains(n - length - 1);
    };
    if (hasParts(rule.by_month)) {
        bool found = false;
        for (int m : partsOf(rule.by_month))
            found = found || icalrecurrencetype_month_month(short(m)) == day.month();
        if (!found)
            return false;
    }
    if (hasParts(rule.by_month_day) && !signedIn(partsOf(rule.by_month_day), day.day(), day.daysInMonth()))
        return false;
    if (hasParts(rule.by_year_day) && !signedIn(partsOf(rule.by_year_day), day.dayOfYear(), day.daysInYear()))
        return false;
    if (hasParts(rule.by_day)) {
        // QDate counts Monday as 1, libical Sunday.
        const int weekday = day.dayOfWeek() % 7 + 1;
        bool found = false;
        for (int v : partsOf(rule.by_day))
            found = found || int(icalrecurrencetype_day_day_of_week(short(v))) == weekday;
        if (!found)
            return false;
    }
    return true;
}

// Days and start times are chosen on the wall clock DTSTART reads in, so
// libical steps on it too (a floating time), and take() reads each step
// in the zone.
icaltimetype floating(icaltimetype t)
{
    t.zone = nullptr;
    return t;
}

// UNTIL is moved to DTSTART's zone before losing its own, so it compares rightly with floating
// steps: 20:00 UTC becomes a floating 22:00 for a zone two hours ahead. A date-only UNTIL needs no
// shift.
icalrecurrencetype onWallClock(icalrecurrencetype rule, const icaltimetype &dtstart)
{
    if (!icaltime_is_null_time(rule.until) && !rule.until.is_date && dtstart.zone)
        rule.until = floating(icaltime_convert_to_zone(rule.until, const_cast<icaltimezone *>(dtstart.zone)));
    return rule;
}

struct IteratorDeleter {
    void operator()(icalrecur_iterator *i) const { icalrecur_iterator_free(i); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

// One rule's walk over one window.
class Walk
{
public:
    // `spent` is kept by reference, so the callable must outlive the walk.
    Walk(qint64 from, qint64 to, const Limits &limits, const std::function<bool()> &spent)
        : m_from(from)
        , m_to(to)
        , m_limits(limits)
        , m_spent(spent)
    {
    }

    void addRuleOccurrences(icalrecurrencetype rule, const icaltimetype &dtstart, qint64 spanSecs,
                            std::set<qint64> &starts)
    {
        if (!canRecur(rule, dtstart))
            return;
        // Comes before both paths below, because each skips ahead only when count is 0.
        if (const auto until = asUntilRule(rule, dtstart))
            rule = *until;
        // libical walks a rule stepping by seconds through every second,
        // however rarely its days come: the days are chosen here.
        if (isSubDaily(rule.freq)) {
            addDayByDay(onWallClock(rule, dtstart), dtstart, spanSecs, starts);
            return;
        }
        IteratorPtr iter(icalrecur_iterator_new(rule, dtstart));
        if (!iter)
            return;
        // Skip ahead to the window where the rule allows it (COUNT rules
        // must be walked from the start).
        const auto startSecs = secondsOf(dtstart);
        // An occurrence may start before the window and last into it, so the jump stops short by
        // the span and one more day: 26 hours early for a span of two hours.
        const qint64 skipTo = m_from - spanSecs - 86400;
        if (rule.count == 0 && startSecs && skipTo > *startSecs) {
            // If libical refuses the jump, a new iterator walks from DTSTART instead.
            if (!icalrecur_iterator_set_start(iter.get(), sameKindAs(skipTo, dtstart))) {
                iter.reset(icalrecur_iterator_new(rule, dtstart));
                if (!iter)
                    return;
            }
        }
        for (;;) {
            const icaltimetype occurrence = icalrecur_iterator_next(iter.get());
            if (icaltime_is_null_time(occurrence) || !take(occurrence, dtstart, spanSecs, starts))
                break;
        }
    }

private:
    // Takes one occurrence; false once the walk should stop.
    bool take(icaltimetype occurrence, const icaltimetype &dtstart, qint64 spanSecs, std::set<qint64> &starts)
    {
        // Steps from addDayByDay are floating. Giving back DTSTART's zone applies the offset of
        // that date, so 09:00 stays 09:00 across a clock change.
        if (!dtstart.is_date)
            occurrence.zone = dtstart.zone;
        const auto s = secondsOf(occurrence);
        // Occurrences come in ascending order, so the first at or after the window's end closes
        // the walk.
        if (!s || *s >= m_to)
            return false;
        // One that ends exactly at the window's start is still taken.
        if (*s + spanSecs >= m_from) {
            starts.insert(*s);
            // Counts starts the set already holds, too, so the limit bounds work and not the size
            // of the set.
            if (++m_inWindow >= m_limits.maxInWindow)
                return false;
        }
        // Steps before the window also count towards maxSteps, which bounds a long walk from
        // DTSTART.
        return ++m_steps < m_limits.maxSteps && !m_spent();
    }

    // A rule stepping within days: the days are chosen here, libical steps
    // within each, starting on its first occurrence.
    void addDayByDay(const icalrecurrencetype &rule, const icaltimetype &dtstart, qint64 spanSecs,
                     std::set<qint64> &starts)
    {
        // dayMatches has settled the day parts, so libical gets only the interval, the time parts
        // and UNTIL. COUNT is kept here, since the new iterator made for each day would start it
        // afresh.
        icalrecurrencetype within = rule;
        clearParts(within.by_month);
        clearParts(within.by_month_day);
        clearParts(within.by_year_day);
        clearParts(within.by_day);
        clearParts(within.by_week_no);
        clearParts(within.by_set_pos);
        within.count = 0;
        const icaltimetype wallStart = floating(dtstart);
        const QDate firstDay(dtstart.year, dtstart.month, dtstart.day);
        QDate day = firstDay;
        // COUNT rules count from the start; the others start at the window.
        QDateTime windowStart = wallOf(dtstart);
        if (rule.count == 0) {
            // Starts one span before the window, but never before DTSTART.
            windowStart = qMax(windowStart, wallOf(sameKindAs(m_from - spanSecs, dtstart)));
            day = windowStart.date();
        }
        // The whole last day is included; take() cuts off at the exact end.
        const QDate lastDay = wallOf(sameKindAs(m_to, dtstart)).date();
        int counted = 0;
        for (; day.isValid() && day <= lastDay; day = day.addDays(1)) {
            // Asked for each day as well, because days that do not match never reach take().
            if (m_spent())
                return;
            if (!dayMatches(rule, day))
                continue;
            // The first day may begin partway through; later ones begin at midnight.
            const QDateTime notBefore = qMax(windowStart, QDateTime(day, QTime(0, 0), Qt::UTC));
            const auto from = firstOnDay(rule, dtstart, day, notBefore);
            if (!from)
                continue;
            // firstOnDay returns a time on DTSTART's own grid of steps, so an iterator begun there
            // keeps the right phase.
            IteratorPtr iter(icalrecur_iterator_new(within, withWall(*from, wallStart)));
            if (!iter)
                return;
            for (;;) {
                const icaltimetype occurrence = icalrecur_iterator_next(iter.get());
                // No further step exists, as when UNTIL has passed, so later days are not tried.
                if (icaltime_is_null_time(occurrence))
                    return;
                // The step has left this day; the next matching day finds its own first
                // occurrence.
                if (QDate(occurrence.year, occurrence.month, occurrence.day) != day)
                    break;
                // Counts across days and before the window: with COUNT=3 the fourth occurrence
                // ends the walk.
                if (rule.count > 0 && ++counted > rule.count)
                    return;
                if (!take(occurrence, dtstart, spanSecs, starts))
                    return;
            }
        }
    }

    const qint64 m_from;
    const qint64 m_to;
    const Limits m_limits;
    const std::function<bool()> &m_spent;
    int m_steps = 0;
    int m_inWindow = 0;
};

} // namespace

namespace RecurrenceExpansion {

// Adds to `starts` without clearing it, so several rules can fill one set and equal starts merge.
// The limits apply to each call, as each makes its own Walk.
void addOccurrences(const icalrecurrencetype &rule, const icaltimetype &dtstart, qint64 spanSecs, qint64 from,
                    qint64 to, const Limits &limits, const std::function<bool()> &spent, std::set<qint64> &starts)
{
    Walk(from, to, limits, spent).addRuleOccurrences(rule, dtstart, spanSecs, starts);
}

} // namespace RecurrenceExpansion
