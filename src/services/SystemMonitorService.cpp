#include "SystemMonitorService.h"

#include "Clock.h"
#include "Log.h"
#include "VolumeControl.h"

#include "FutureWatch.h"

#include <QFile>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include <sys/statvfs.h>

using namespace SystemStats;

SystemMonitorService::SystemMonitorService(VolumeControl *volume, Clock &clock, const QString &procRoot,
                                           const QString &homePath, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_volumeControl(volume)
    , m_clock(clock)
    , m_procRoot(procRoot)
    , m_homePath(homePath)
    , m_prevNetMs(clock.monotonicMs())
{
    sample();
    connect(&m_timer, &QTimer::timeout, this, &SystemMonitorService::sample);
    m_timer.start(intervalMs);
}

void SystemMonitorService::sample()
{
    updateCPU();
    updateMemory();
    updateVolume();
    updateNetwork();
    updateDisk();
}

std::optional<QByteArray> SystemMonitorService::readProc(const QString &relative) const
{
    QFile file(m_procRoot + QLatin1Char('/') + relative);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report size 0; readAll reads on to the end.
    return file.readAll();
}

void SystemMonitorService::updateCPU()
{
    const auto text = readProc(QStringLiteral("stat"));
    if (!text)
        return;
    const auto ticks = parseProcStat(*text);
    if (ticks.empty())
        return;
    if (const auto load = m_cpuLoad.update(ticks))
        m_prevCPUUsage = *load;
    m_cpuUsage = m_prevCPUUsage;
    Q_EMIT cpuUsageChanged();
}

void SystemMonitorService::updateMemory()
{
    const auto text = readProc(QStringLiteral("meminfo"));
    if (!text)
        return;
    const auto memory = parseMemInfo(*text);
    if (!memory)
        return;
    m_memUsedGB = double(memory->usedBytes) / kGiB;
    Q_EMIT memUsedGBChanged();
    m_memTotalGB = double(memory->totalBytes) / kGiB;
    Q_EMIT memTotalGBChanged();
}

void SystemMonitorService::updateVolume()
{
    if (!m_volumeControl)
        return;
    const auto percent = m_volumeControl->volumePercent();
    if (!percent)
        return;
    if (percent != m_loggedPercent) {
        m_loggedPercent = percent;
        qCDebug(lcServices).noquote() << QStringLiteral("volume → %1").arg(*percent);
    }
    // The server allows more than 100 %; the reading stops at full.
    setVolume(std::clamp(float(*percent) / 100.0f, 0.0f, 1.0f));
}

void SystemMonitorService::setVolume(float v)
{
    m_volume = v;
    Q_EMIT volumeChanged();
}

void SystemMonitorService::updateNetwork()
{
    const qint64 nowMs = m_clock.monotonicMs();
    const auto text = readProc(QStringLiteral("net/dev"));
    std::optional<NetCounters> counters;
    if (text)
        counters = parseNetDev(*text);
    // Rates need two readings in a row; a failed read starts over.
    if (counters && m_prevNetBytes) {
        const double dt = double(nowMs - m_prevNetMs) / 1000.0;
        if (dt > 0) {
            const auto [sent, received] = byteDeltas(*m_prevNetBytes, *counters);
            m_netUpKBs = double(sent) / dt / kKiB;
            Q_EMIT netUpKBsChanged();
            m_netDownKBs = double(received) / dt / kKiB;
            Q_EMIT netDownKBsChanged();
        }
    }
    m_prevNetBytes = std::move(counters);
    m_prevNetMs = nowMs;
}

std::optional<std::pair<quint64, quint64>> SystemMonitorService::queryDisk(const QString &path)
{
    struct statvfs fs {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    // What the user may still write, without the root reserve.
    return std::pair{quint64(fs.f_blocks) * quint64(fs.f_frsize), quint64(fs.f_bavail) * quint64(fs.f_frsize)};
}

void SystemMonitorService::updateDisk()
{
    // statvfs of a hung network home does not return: it runs on a thread
    // of its own, never waited for (not even at exit), and while it has
    // not answered the readings stay as they are.
    if (m_diskPending)
        return;
    m_diskPending = true;
    QPromise<DiskSpace> promise;
    QFuture<DiskSpace> answer = promise.future();
    promise.start();
    try {
        std::thread([promise = std::move(promise), query = m_diskQuery, home = m_homePath]() mutable {
            const auto bytes = query(home);
            promise.addResult(bytes ? diskSpace(bytes->first, bytes->second) : diskSpace(std::nullopt, std::nullopt));
            promise.finish();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: this sample has no disk reading.
        m_diskPending = false;
        return;
    }
    whenReady(this, answer, [this](const DiskSpace &d) {
        m_diskPending = false;
        publishDisk(d);
    });
}

void SystemMonitorService::publishDisk(const DiskSpace &d)
{
    m_diskTotalGB = d.totalGB;
    Q_EMIT diskTotalGBChanged();
    m_diskUsedGB = d.usedGB;
    Q_EMIT diskUsedGBChanged();
}

void SystemMonitorService::adjustVolume(float step)
{
    // A step that is not a number would set the volume to nothing.
    if (!std::isfinite(step) || !m_volumeControl || !m_volumeControl->volumePercent())
        return;
    const float v = std::clamp(m_volume + step, 0.0f, 1.0f);
    m_volumeControl->setVolumePercent(volumePercentForLevel(v));
    setVolume(v);
}

VolumeControl *SystemMonitorService::volumeControl() const
{
    return m_volumeControl;
}
