/*
 * Runs delayed tasks, each on its own single-shot QTimer, kept in a map by id until it fires or is
 * cancelled.
 */
#include "Scheduler.h"

#include <QTimer>

TimerScheduler::TimerScheduler() = default;

TimerScheduler::~TimerScheduler()
{
    for (auto &[id, timer] : m_timers)
        delete timer;
}

int TimerScheduler::schedule(int delayMs, Task task)
{
    const int id = m_nextId++;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    m_timers.emplace(id, timer);
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, task = std::move(task)] {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        // deleteLater, because this runs inside the timer's own signal. The entry goes before the
        // task runs, so the task may schedule again or cancel its own id.
        it->second->deleteLater();
        m_timers.erase(it);
        task();
    });
    timer->start(delayMs);
    return id;
}

void TimerScheduler::cancel(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}
