#pragma once

#include <QtGlobal>

#include <libical/ical.h>

#include <functional>
#include <optional>
#include <set>

// The occurrences of one RRULE inside a window, on libical's iterator but
// bounded: rules no date satisfies are refused up front, evenly stepping
// COUNT rules start at the window, and rules stepping within days have
// their days chosen here so that libical never walks every second.
// Instants are seconds since the Unix epoch.
namespace RecurrenceExpansion {

struct Limits {
    // Occurrences one rule may add inside the window.
    int maxInWindow;
    // Steps one rule may take before it is given up.
    int maxSteps;
};

// Whether a time has a date libical and Qt can both read.
bool isUsable(const icaltimetype &t);
// Seconds since the Unix epoch; dates start at local midnight and
// floating times are local.
std::optional<qint64> secondsOf(const icaltimetype &t);
// An instant written as a time of `like`'s kind (same zone, floating or date).
icaltimetype sameKindAs(qint64 seconds, const icaltimetype &like);

// False for rules no date can satisfy: walking them would never end.
bool canRecur(const icalrecurrencetype &rule, const icaltimetype &dtstart);

// A COUNT rule with no BY parts steps evenly, so its last occurrence is
// known and it can be turned into an UNTIL rule, which can start at the
// window. Nothing when the steps are uneven.
std::optional<icalrecurrencetype> asUntilRule(icalrecurrencetype rule, const icaltimetype &dtstart);

// Adds to `starts` each occurrence of `rule` from `dtstart` whose span of
// `spanSecs` reaches into [from, to). Stops at the limits, or once `spent`
// says the time for the walk is up.
void addOccurrences(const icalrecurrencetype &rule, const icaltimetype &dtstart, qint64 spanSecs, qint64 from,
                    qint64 to, const Limits &limits, const std::function<bool()> &spent, std::set<qint64> &starts);

} // namespace RecurrenceExpansion
