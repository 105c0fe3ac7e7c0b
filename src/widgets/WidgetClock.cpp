/*
 * Holds a date that a repeating timer overwrites with its clock's reading; a clock passed to
 * setClock() is first read at the next firing.
 */
#include "WidgetClock.h"

#include "Clock.h"

WidgetClock::WidgetClock(QObject *parent)
    : QObject(parent)
    , m_clock(&Clock::system())
    , m_now(m_clock->now())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WidgetClock::fire);
}

void WidgetClock::setNow(const QDateTime &now)
{
    m_now = now;
    Q_EMIT nowChanged();
}

void WidgetClock::setInterval(int ms)
{
    // Starting a running timer restarts its period; zero or less stops it.
    if (ms > 0)
        m_timer.start(ms);
    else
        m_timer.stop();
    Q_EMIT intervalChanged();
}

void WidgetClock::setClock(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

void WidgetClock::fire()
{
    setNow(m_clock->now());
}
