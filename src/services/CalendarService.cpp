/*
 * Keeps the timed event in progress, the next one and a count of timed events, read from an event
 * store for the coming 24 hours. A queued call after construction asks for access; once it is
 * granted, and then on each timer tick, refresh() requests the window and apply() replaces the
 * published values. CalendarEventInfo holds one event's data and forms its display texts.
 */
#include "CalendarService.h"

#include "EventStore.h"
#include "FutureWatch.h"
#include "StoredJson.h"

#include <QLocale>
#include <QUuid>

#include <algorithm>
#include <cmath>

CalendarEventInfo CalendarEventInfo::fromStore(const StoreEvent &event)
{
    CalendarEventInfo info;
    // An event without an identifier gets a new id at every refresh, so it never compares equal to
    // its earlier record.
    info.id = event.identifier.isEmpty() ? StoredJson::uuidText(QUuid::createUuid()) : event.identifier;
    info.title = event.title.value_or(QStringLiteral("Event"));
    info.startDate = event.start;
    info.endDate = event.end;
    info.isAllDay = event.allDay;
    info.color = event.calendarColor && event.calendarColor->isValid() ? *event.calendarColor : systemBlue();
    return info;
}

QString CalendarEventInfo::durationText(double seconds)
{
    // Negative or not a number counts as zero.
    if (!(seconds >= 0))
        seconds = 0;
    // The cap keeps the conversion to qint64 defined for huge values and infinity.
    const double clamped = std::min(seconds, 9.0e15);
    const qint64 total = qint64(std::trunc(clamped));
    // Parts are cut off, not rounded: 59.9 gives "now", 3599 gives "59m" and 5400 gives "1h 30m".
    const qint64 minutes = (total % 3600) / 60;
    if (total < 3600) {
        if (total < 60)
            return QStringLiteral("now");
        return QString::number(minutes) + QLatin1Char('m');
    }
    return QString::number(total / 3600) + QStringLiteral("h ") + QString::number(minutes) + QLatin1Char('m');
}

QString CalendarEventInfo::countdownText(const QDateTime &now) const
{
    if (isInProgress(now))
        return QStringLiteral("Ends ") + durationText(double(now.msecsTo(endDate)) / 1000.0);
    return QStringLiteral("In ") + durationText(double(now.msecsTo(startDate)) / 1000.0);
}

QString CalendarEventInfo::timeText() const
{
    if (isAllDay)
        return QStringLiteral("All day");
    const QLocale locale;
    // A 12-hour pattern whatever the locale; the locale supplies the AM and PM texts. Only times
    // are shown, so an event that crosses midnight carries no date.
    const QString format = QStringLiteral("h:mm AP");
    return locale.toString(startDate.toLocalTime().time(), format) + QStringLiteral(" \u2013 ")
        + locale.toString(endDate.toLocalTime().time(), format);
}

CalendarService::CalendarService(QObject *parent)
    : CalendarService(nullptr, Clock::system(), parent)
{
}

// The clock is kept by reference and must outlive the service.
CalendarService::CalendarService(EventStore *store, const Clock &clock, QObject *parent, int refreshIntervalMs)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    m_timer.setInterval(refreshIntervalMs);
    m_timer.setTimerType(m_timer.interval() >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CalendarService::refresh);
    // Ticks that come before access is granted return at once from refresh().
    m_timer.start();
    // Access is asked at every start: the answer lives only as long as
    // this process.
    if (m_store)
        QMetaObject::invokeMethod(this, &CalendarService::requestAccess, Qt::QueuedConnection);
}

QVariant CalendarService::nextEventValue() const
{
    return m_nextEvent ? QVariant::fromValue(*m_nextEvent) : QVariant();
}

QVariant CalendarService::currentEventValue() const
{
    return m_currentEvent ? QVariant::fromValue(*m_currentEvent) : QVariant();
}

void CalendarService::requestAccess()
{
    if (!m_store)
        return;
    whenReady(this, m_store->requestAccess(), [this](bool granted) {
        // Signalled for a refusal too, even if the value stays false. Only a grant leads to a
        // refresh, so the list is first read here and not a full interval later.
        m_isAuthorized = granted;
        Q_EMIT isAuthorizedChanged();
        if (granted)
            refresh();
    });
}

void CalendarService::refresh()
{
    if (!m_isAuthorized || !m_store)
        return;
    // One reading of the clock for the whole refresh, so that no event
    // can be both current and next.
    const QDateTime now = m_clock.now();
    // Answers arrive in the order of the requests, so the latest wins.
    whenReady(this, m_store->events(now, now.addSecs(kWindowSecs)),
              [this, now](const std::optional<QList<StoreEvent>> &events) {
                  // An answer without a list counts as an empty one and clears the current event,
                  // the next event and the count.
                  apply(now, events.value_or(QList<StoreEvent>()));
              });
}

void CalendarService::apply(const QDateTime &now, const QList<StoreEvent> &events)
{
    QList<CalendarEventInfo> records;
    for (const StoreEvent &event : events) {
        if (!event.allDay)
            records.append(CalendarEventInfo::fromStore(event));
    }
    // The loop below takes the first match, so this order makes it the earliest start. Equal
    // starts keep the store's order.
    std::stable_sort(records.begin(), records.end(),
                     [](const CalendarEventInfo &a, const CalendarEventInfo &b) { return a.startDate < b.startDate; });

    m_currentEvent.reset();
    m_nextEvent.reset();
    // At 10:00, with events 9:30–10:15, 9:45–11:00 and 10:30–11:00, the first becomes current and
    // the third next. The second fills neither place but is still counted, giving 3.
    for (const CalendarEventInfo &record : std::as_const(records)) {
        if (!m_currentEvent && record.isInProgress(now))
            m_currentEvent = record;
        if (!m_nextEvent && !record.isInProgress(now))
            m_nextEvent = record;
    }
    m_todayCount = int(records.size());
    // Every refresh notifies, so that countdowns shown from it move on.
    Q_EMIT currentEventChanged();
    Q_EMIT nextEventChanged();
    Q_EMIT todayCountChanged();
}
