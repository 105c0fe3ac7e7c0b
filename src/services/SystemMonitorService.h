#pragma once

#include "SystemStats.h"

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;
class VolumeControl;

// Processor, memory, disk, network and output-volume readings, sampled
// every two seconds; every sample assigns (and announces) each reading it
// could take, changed or not.
class SystemMonitorService : public QObject
{
    Q_OBJECT
    // Percent (0-100) of processor ticks spent busy since the previous sample.
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY cpuUsageChanged)
    // GiB (2^30 bytes) in use: MemTotal - MemAvailable.
    Q_PROPERTY(double memUsedGB READ memUsedGB NOTIFY memUsedGBChanged)
    Q_PROPERTY(double memTotalGB READ memTotalGB NOTIFY memTotalGBChanged)
    // Default output volume, 0.0-1.0.
    Q_PROPERTY(float volume READ volume NOTIFY volumeChanged)
    // KiB (1024 bytes) per second over Ethernet and wireless interfaces.
    Q_PROPERTY(double netUpKBs READ netUpKBs NOTIFY netUpKBsChanged)
    Q_PROPERTY(double netDownKBs READ netDownKBs NOTIFY netDownKBsChanged)
    // GiB of the home folder's file system.
    Q_PROPERTY(double diskUsedGB READ diskUsedGB NOTIFY diskUsedGBChanged)
    Q_PROPERTY(double diskTotalGB READ diskTotalGB NOTIFY diskTotalGBChanged)

public:
    static constexpr int kSampleIntervalMs = 2000;

    // `volume` may be null (no volume readings). `procRoot` holds stat,
    // meminfo and net/dev; `homePath` names the file system for the disk.
    // Takes the first sample at once.
    SystemMonitorService(VolumeControl *volume, Clock &clock, const QString &procRoot = QStringLiteral("/proc"),
                         const QString &homePath = QDir::homePath(), int intervalMs = kSampleIntervalMs,
                         QObject *parent = nullptr);

    double cpuUsage() const { return m_cpuUsage; }
    double memUsedGB() const { return m_memUsedGB; }
    double memTotalGB() const { return m_memTotalGB; }
    float volume() const { return m_volume; }
    double netUpKBs() const { return m_netUpKBs; }
    double netDownKBs() const { return m_netDownKBs; }
    double diskUsedGB() const { return m_diskUsedGB; }
    double diskTotalGB() const { return m_diskTotalGB; }

    // The output's volume and mute backend, shared with the quick toggles;
    // null without one.
    VolumeControl *volumeControl() const;

    // Total and free bytes of the file system holding a folder; nothing
    // when it cannot be queried. Runs on a thread of its own: a hung
    // network home may keep it for ever.
    using DiskQuery = std::function<std::optional<std::pair<quint64, quint64>>(const QString &)>;
    static std::optional<std::pair<quint64, quint64>> queryDisk(const QString &path);
    // Replaces the query (tests stand in a file system that hangs).
    void setDiskQuery(DiskQuery query) { m_diskQuery = std::move(query); }

    // Moves the output volume by `step` (clamped to 0...1). Does nothing
    // while no output volume is known.
    Q_INVOKABLE void adjustVolume(float step);

public Q_SLOTS:
    // One sample: processor, memory, volume, network, disk, in that order.
    void sample();

Q_SIGNALS:
    void cpuUsageChanged();
    void memUsedGBChanged();
    void memTotalGBChanged();
    void volumeChanged();
    void netUpKBsChanged();
    void netDownKBsChanged();
    void diskUsedGBChanged();
    void diskTotalGBChanged();

private:
    void updateCPU();
    void updateMemory();
    void updateVolume();
    void updateNetwork();
    void updateDisk();
    std::optional<QByteArray> readProc(const QString &relative) const;
    void setVolume(float v);
    void publishDisk(const SystemStats::DiskSpace &d);

    QPointer<VolumeControl> m_volumeControl;
    Clock &m_clock;
    QString m_procRoot;
    QString m_homePath;
    QTimer m_timer;

    double m_cpuUsage = 0;
    double m_memUsedGB = 0;
    double m_memTotalGB = 0;
    float m_volume = 0.5f;
    double m_netUpKBs = 0;
    double m_netDownKBs = 0;
    double m_diskUsedGB = 0;
    double m_diskTotalGB = 0;

    SystemStats::CpuLoad m_cpuLoad;
    double m_prevCPUUsage = 0;
    // Counters of the previous network sample, absent before the first
    // and after a failed read.
    std::optional<SystemStats::NetCounters> m_prevNetBytes;
    qint64 m_prevNetMs = 0; // monotonic
    std::optional<int> m_loggedPercent;
    DiskQuery m_diskQuery = &SystemMonitorService::queryDisk;
    // A disk query has not answered yet: no second one is started.
    bool m_diskPending = false;
};
