#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>

// Readers of the kernel's statistics files and the arithmetic over them,
// free of any file or clock so they run on fixture text.
namespace SystemStats {

inline constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
inline constexpr double kKiB = 1024.0;

// Clock ticks of one processor, folded into four kinds.
struct CpuTicks {
    quint64 user = 0; // user, guest time included
    quint64 system = 0; // system, irq, softirq, steal
    quint64 idle = 0; // idle, iowait
    quint64 nice = 0; // nice, guest_nice included
    bool operator==(const CpuTicks &) const = default;
};

// The "cpuN" lines of /proc/stat keyed by N (offline processors have no
// line); the all-processor "cpu" line is skipped.
std::map<uint, CpuTicks> parseProcStat(const QByteArray &text);

// Load from the tick differences since the previous update, all processors
// together; each processor seen twice counts at least one tick of total.
class CpuLoad
{
public:
    // The new load in percent, or nothing when no processor had a previous
    // reading (the first update).
    std::optional<double> update(const std::map<uint, CpuTicks> &ticks);

private:
    std::map<uint, CpuTicks> m_previous;
};

struct Memory {
    quint64 totalBytes = 0;
    quint64 usedBytes = 0; // MemTotal - MemAvailable
};
// Nothing when MemTotal or MemAvailable is missing.
std::optional<Memory> parseMemInfo(const QByteArray &text);

struct NetBytes {
    quint64 received = 0;
    quint64 sent = 0;
    bool operator==(const NetBytes &) const = default;
};
using NetCounters = std::map<QString, NetBytes>;
// Every interface of /proc/net/dev.
NetCounters parseNetDev(const QByteArray &text);
// Physical networking: Ethernet and wireless names (en*, eth*, wl*, ww*).
bool isCountedInterface(const QString &name);
// Bytes (sent, received) since `previous`, summed over the counted
// interfaces present in both readings; a counter that went down gives 0.
std::pair<quint64, quint64> byteDeltas(const NetCounters &previous, const NetCounters &current);

struct DiskSpace {
    double totalGB = 0;
    double usedGB = 0;
};
// Missing numbers count as 0, as a failed query does.
DiskSpace diskSpace(std::optional<quint64> totalBytes, std::optional<quint64> freeBytes);

// The whole percentage to send for a volume of `level` (0...1): truncated,
// after a small allowance so that a level such as 0.7f - 0.1f, a hair under
// 0.6, still gives 60.
int volumePercentForLevel(float level);

} // namespace SystemStats
