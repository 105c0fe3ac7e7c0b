#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

// Cancellable one-shot tasks on the UI thread; injected so tests control time.
class OverlayScheduler
{
public:
    using Task = std::function<void()>;
    virtual ~OverlayScheduler() = default;
    // Runs `task` once after `delayMs`; the id (> 0) cancels it.
    virtual int schedule(int delayMs, Task task) = 0;
    virtual void cancel(int id) = 0;
};

// OverlayScheduler on QTimer; pending tasks die with it.
class OverlayTimerScheduler final : public OverlayScheduler
{
public:
    OverlayTimerScheduler();
    ~OverlayTimerScheduler() override;
    int schedule(int delayMs, Task task) override;
    void cancel(int id) override;

private:
    std::map<int, QTimer *> m_timers;
    int m_nextId = 1;
    QObject m_context;
};
