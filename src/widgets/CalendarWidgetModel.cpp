/*
 * Derives the calendar zone's face, colour and texts from the service each time they are read,
 * keeping no copy of an event. shown() picks the event and the other getters build on it, so they
 * agree with each other. Service signals, a new clock and the timer all end in the one changed()
 * signal, which makes bindings read everything again.
 */
#include "CalendarWidgetModel.h"

#include "Clock.h"

CalendarWidgetModel::CalendarWidgetModel(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
{
    m_timer.setInterval(kTickIntervalMs);
    // A coarse timer may be off by 5 percent, which is 3 seconds in a minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CalendarWidgetModel::minuteTick);
    m_timer.start();
}

void CalendarWidgetModel::setService(CalendarService *service)
{
    if (service == m_service)
        return;
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (m_service) {
        // The list works only because these signals share one signature.
        for (auto signal : {&CalendarService::isAuthorizedChanged, &CalendarService::currentEventChanged,
                            &CalendarService::nextEventChanged, &CalendarService::todayCountChanged})
            connect(m_service, signal, this, &CalendarWidgetModel::changed);
    }
    Q_EMIT serviceChanged();
    Q_EMIT changed();
}

void CalendarWidgetModel::setClock(const Clock *clock)
{
    // Null brings back the system clock. Only the pointer is kept, so a clock handed in must
    // outlive its use here.
    m_clock = clock ? clock : &Clock::system();
    Q_EMIT changed();
}

void CalendarWidgetModel::setTickIntervalMs(int ms)
{
    if (ms == m_timer.interval())
        return;
    // This also restarts the countdown, so the next tick comes one full new interval from now.
    m_timer.start(ms);
    Q_EMIT tickIntervalMsChanged();
}

const std::optional<CalendarEventInfo> &CalendarWidgetModel::shown() const
{
    // The result is a reference, so the empty value needs to outlive the call.
    static const std::optional<CalendarEventInfo> none;
    if (!m_service || !m_service->isAuthorized())
        return none;
    if (m_service->currentEvent())
        return m_service->currentEvent();
    return m_service->nextEvent();
}

CalendarWidgetModel::Face CalendarWidgetModel::face() const
{
    if (!m_service || !m_service->isAuthorized())
        return AccessHint;
    return shown() ? EventBlock : EmptyNotice;
}

bool CalendarWidgetModel::live() const
{
    // The EventBlock face implies a service, so the pointer is valid in the second test.
    return face() == EventBlock && m_service->currentEvent().has_value();
}

QString CalendarWidgetModel::title() const
{
    return shown() ? shown()->title : QString();
}

QColor CalendarWidgetModel::eventColor() const
{
    return shown() ? shown()->color : CalendarEventInfo::systemBlue();
}

QString CalendarWidgetModel::headerText() const
{
    if (!shown())
        return {};
    return live() ? QStringLiteral("LIVE") : shown()->countdownText(m_clock->now());
}

QString CalendarWidgetModel::detailText() const
{
    if (!shown())
        return {};
    // While live the header is taken by "LIVE", so the countdown moves here in place of the time
    // range.
    return live() ? shown()->countdownText(m_clock->now()) : shown()->timeText();
}

QString CalendarWidgetModel::countText(int todayCount)
{
    if (todayCount < 2)
        return {};
    // The event already shown is left out, so 4 events give "+3".
    return QLatin1Char('+') + QString::number(todayCount - 1);
}

void CalendarWidgetModel::minuteTick()
{
    // Flipped before the signal, so that bindings read the new value.
    m_tick = !m_tick;
    // The texts depend on the time even when the service publishes equal values.
    Q_EMIT changed();
    if (m_service)
        m_service->refresh();
}
