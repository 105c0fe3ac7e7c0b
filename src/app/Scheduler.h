#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

// Cancellable one-shot tasks on the UI thread; injected so tests control time.
class Scheduler
{
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;
    // Runs `task` once after `delayMs`; the id (> 0) cancels it.
    virtual int schedule(int delayMs, Task task) = 0;
    virtual void cancel(int id) = 0;
};

// Scheduler on QTimer; pending tasks die with it.
class TimerScheduler final : public Scheduler
{
public:
    TimerScheduler();
    ~TimerScheduler() override;
    int schedule(int delayMs, Task task) override;
    void cancel(int id) override;

private:
    std::map<int, QTimer *> m_timers;
    int m_nextId = 1;
    QObject m_context;
};
