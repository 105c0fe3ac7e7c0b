/*
 * Serves one process-wide clock, pairing the system's wall time with a running timer.
 */
#include "Clock.h"

#include <QElapsedTimer>

namespace {
class SystemClock final : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};
} // namespace

Clock &Clock::system()
{
    // Built on the first call, so monotonicMs() counts from then.
    static SystemClock clock;
    return clock;
}
