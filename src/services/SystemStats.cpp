/*
 * Turns the text of the kernel's statistics files into counters, and counters into the figures the
 * monitor shows. The parsers drop a line they cannot read and go on with the next, so odd input
 * shortens the result instead of failing it; only the memory reading is refused as a whole when a
 * part is missing. Loads and byte deltas compare two readings: CpuLoad remembers the earlier one
 * itself, while byteDeltas gets both from its caller.
 */
#include "SystemStats.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace SystemStats {

namespace {
std::optional<quint64> number(const QByteArray &field)
{
    bool ok = false;
    const quint64 v = field.toULongLong(&ok);
    return ok ? std::optional<quint64>(v) : std::nullopt;
}

// Differences stop at 0 because the counters are unsigned: 5 - 7 would wrap round to almost 2^64.
quint64 minus(quint64 now, quint64 before)
{
    return now > before ? now - before : 0;
}
} // namespace

std::map<uint, CpuTicks> parseProcStat(const QByteArray &text)
{
    std::map<uint, CpuTicks> result;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Needs the name and at least user, nice, system and idle. A name of exactly three
        // characters is the "cpu" sum line.
        if (fields.size() < 5 || !fields[0].startsWith("cpu") || fields[0].size() == 3)
            continue;
        bool ok = false;
        const uint index = fields[0].mid(3).toUInt(&ok);
        if (!ok)
            continue;
        // user nice system idle [iowait irq softirq steal guest guest_nice]
        quint64 v[8] = {};
        bool good = true;
        // Columns the line does not have stay 0. The guest columns after the eighth are left out
        // because user and nice already contain them.
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i) {
            const auto n = number(fields[i + 1]);
            if (!n) {
                good = false;
                break;
            }
            v[i] = *n;
        }
        if (!good)
            continue;
        // "cpu0 100 5 30 800 20 1 2 3" gives user 100, system 30+1+2+3 = 36, idle 800+20 = 820 and
        // nice 5.
        result[index] = CpuTicks{v[0], v[2] + v[5] + v[6] + v[7], v[3] + v[4], v[1]};
    }
    return result;
}

std::optional<double> CpuLoad::update(const std::map<uint, CpuTicks> &ticks)
{
    quint64 busy = 0;
    quint64 total = 0;
    for (const auto &[index, now] : ticks) {
        const auto before = m_previous.find(index);
        if (before != m_previous.end()) {
            // Idle and iowait can step back on tickless kernels: clamp at 0.
            const quint64 b = minus(now.user, before->second.user) + minus(now.system, before->second.system)
                + minus(now.nice, before->second.nice);
            busy += b;
            // Counting at least one tick makes a processor whose counters stood still read as 0 %
            // load, not as a missing reading.
            total += std::max<quint64>(b + minus(now.idle, before->second.idle), 1);
        }
    }
    // Replaced even when there is no result, since this reading is the baseline of the next. A
    // processor that left and came back therefore needs one update before it counts again.
    m_previous = ticks;
    if (total == 0)
        return std::nullopt;
    // Sums first, then divides: 30 busy of 100 ticks on one processor and 10 of 100 on another
    // give 40 / 200 = 20 %.
    return double(busy) / double(total) * 100.0;
}

std::optional<Memory> parseMemInfo(const QByteArray &text)
{
    std::optional<quint64> totalKiB;
    std::optional<quint64> availableKiB;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        if (key != "MemTotal" && key != "MemAvailable")
            continue;
        // "MemTotal:       16318480 kB"
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        const auto n = number(rest.value(0));
        if (!n)
            continue;
        (key == "MemTotal" ? totalKiB : availableKiB) = *n;
    }
    if (!totalKiB || !availableKiB)
        return std::nullopt;
    return Memory{*totalKiB * 1024, minus(*totalKiB, *availableKiB) * 1024};
}

NetCounters parseNetDev(const QByteArray &text)
{
    NetCounters result;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray &line : lines) {
        // Old kernels print "eth0:123" with no space after the colon.
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon).trimmed());
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        if (name.isEmpty() || fields.size() < 9)
            continue;
        const auto received = number(fields[0]);
        // Eight receive columns come before the transmit ones, so field 0 is bytes received and
        // field 8 bytes sent.
        const auto sent = number(fields[8]);
        if (!received || !sent)
            continue;
        result[name] = NetBytes{*received, *sent};
    }
    return result;
}

bool isCountedInterface(const QString &name)
{
    for (const char *prefix : {"en", "eth", "wl", "ww"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

std::pair<quint64, quint64> byteDeltas(const NetCounters &previous, const NetCounters &current)
{
    quint64 sent = 0;
    quint64 received = 0;
    for (const auto &[name, now] : current) {
        if (!isCountedInterface(name))
            continue;
        const auto before = previous.find(name);
        // An interface that has just appeared has no baseline; counting it would report its whole
        // counter as traffic of this one interval.
        if (before == previous.end())
            continue;
        sent += minus(now.sent, before->second.sent);
        received += minus(now.received, before->second.received);
    }
    return {sent, received};
}

DiskSpace diskSpace(std::optional<quint64> totalBytes, std::optional<quint64> freeBytes)
{
    DiskSpace d;
    d.totalGB = double(totalBytes.value_or(0)) / kGiB;
    d.usedGB = d.totalGB - double(freeBytes.value_or(0)) / kGiB;
    return d;
}

int volumePercentForLevel(float level)
{
    // No level converts to 0 rather than to an undefined integer.
    if (std::isnan(level))
        return 0;
    const double clamped = std::clamp(double(level), 0.0, 1.0);
    // The allowance cannot lift a level past full: 1.0 becomes 100.001 and truncates to 100, and
    // 0.555 still gives 55.
    return int(std::trunc(clamped * 100.0 + 1e-3));
}

} // namespace SystemStats
