/*
 * Tests the system readings at two levels. The parsing and arithmetic functions get fixed text in
 * the kernel's /proc formats, and their results are compared with hand-worked numbers. The service
 * gets a temporary folder in place of /proc and a hand-moved clock: a test rewrites the files,
 * advances the clock and calls sample(), in that order, before it looks at the readings. The
 * service takes a first reading while it is built, so its starting files must exist by then. Disk
 * readings arrive later through the event loop and have to be waited for. The last two tests use
 * the real clock.
 */
#include "Clock.h"
#include "FakeVolumeControl.h"
#include "SystemMonitorService.h"
#include "SystemStats.h"
#include "VolumeControl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace SystemStats;

namespace {

// The "cpu" row is the sum of both processors here but all zero in kStatB, so the expected loads
// come out right only when they are worked from the numbered rows.
const QByteArray kStatA = "cpu  300 0 150 1000 0 0 0 0 0 0\n"
                          "cpu0 100 0 50 400 0 0 0 0 0 0\n"
                          "cpu1 200 0 100 600 0 0 0 0 0 0\n"
                          "intr 12345 0 0\n"
                          "ctxt 999\n";
// cpu0: +30 user +10 nice +20 system +5 irq +5 softirq +30 idle = 70 busy of 100
// cpu1: unchanged, counts 1 tick of total
const QByteArray kStatB = "cpu  0 0 0 0 0 0 0 0 0 0\n"
                          "cpu0 130 10 70 430 0 5 5 0 0 0\n"
                          "cpu1 200 0 100 600 0 0 0 0 0 0\n";

// 16 GiB in total and 4 GiB available make 12 GiB used. Working from MemFree, which is 1 GiB,
// would give 15 instead, so the tests can tell the two apart.
const QByteArray kMemInfo = "MemTotal:       16777216 kB\n"
                            "MemFree:         1048576 kB\n"
                            "MemAvailable:    4194304 kB\n"
                            "Buffers:          100000 kB\n";

// Builds text laid out like /proc/net/dev: two header lines, then per interface eight receive and
// eight transmit columns. A tuple holds name, received bytes and sent bytes, which land in columns
// one and nine; the other columns are filler the parser must step over.
QByteArray netDev(const QList<std::tuple<const char *, quint64, quint64>> &rows)
{
    QByteArray out = "Inter-|   Receive                                                |  Transmit\n"
                     " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
                     "fifo colls carrier compressed\n";
    for (const auto &[name, rx, tx] : rows) {
        out += QByteArray("  ") + name + ": " + QByteArray::number(rx) + " 10 0 0 0 0 0 0 " + QByteArray::number(tx)
            + " 10 0 0 0 0 0 0\n";
    }
    return out;
}

// Replaces the whole file, so a call stands for one new state of the kernel's file. The handle
// closes on return, before the service reads. A failed QVERIFY in a helper marks the test as
// failed but leaves only the helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestSystemMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void procStatParsing();
    void cpuLoad();
    void memInfo_data();
    void memInfo();
    void netDevParsing();
    void interfaceChoice_data();
    void interfaceChoice();
    void byteDeltas_data();
    void byteDeltas();
    void disk();
    void volumePercent_data();
    void volumePercent();

    // From here on each slot builds its own service, so no test depends on another having run
    // before it.
    void firstSampleThenRealValues();
    void networkNoSpikeOnNewOrVanishedInterface();
    void failedReadsKeepOrZero();
    void volumeFollowsControl();
    void adjustVolume_data();
    void adjustVolume();
    void hungDiskQueryDoesNotBlockSampling();
    void adjustWithoutSoundServerDoesNothing();
    void timerSamples();
    void readsThisMachine();
};

void TestSystemMonitor::procStatParsing()
{
    // Of the six processor rows only cpu0, cpu1 and cpu7 survive: the aggregate row has no number,
    // cpuX has a bad one, and cpu3 has a column that is not a number. Results are looked up by
    // processor number, not by position.
    const auto ticks = parseProcStat(kStatB + "cpu7 1 2 3 4\ncpuX 1 2 3 4 5\ncpu3 1 2 x 4 5\n");
    QCOMPARE(ticks.size(), size_t(3));
    // user, system+irq+softirq+steal, idle+iowait, nice
    QCOMPARE(ticks.at(0), (CpuTicks{130, 80, 430, 10}));
    QCOMPARE(ticks.at(1), (CpuTicks{200, 100, 600, 0}));
    // An old kernel's four columns; offline processors leave gaps.
    QCOMPARE(ticks.at(7), (CpuTicks{1, 3, 4, 2}));
    // The guest columns, 90 and 100, enter no sum because the kernel already counts them in user
    // and nice. System becomes 30 + 60 + 70 + 80 = 240 and idle 40 + 50 = 90.
    const auto full = parseProcStat("cpu2 10 20 30 40 50 60 70 80 90 100\n");
    QCOMPARE(full.at(2), (CpuTicks{10, 30 + 60 + 70 + 80, 40 + 50, 20}));
}

// CpuLoad remembers the last ticks of each processor, so the updates below build on one another
// and their order matters. The first one has nothing to compare with and gives no value.
void TestSystemMonitor::cpuLoad()
{
    CpuLoad load;
    QCOMPARE(load.update(parseProcStat(kStatA)), std::nullopt);
    const auto second = load.update(parseProcStat(kStatB));
    QVERIFY(second);
    // Busy and total ticks are summed over the processors before dividing: 70 of 100 for cpu0 plus
    // 0 of 1 for cpu1. Averaging the two loads would give 35 instead of about 69.3.
    QCOMPARE(*second, 70.0 / 101.0 * 100.0);
    // Unchanged ticks: 1 tick of total, 0 busy, per processor.
    QCOMPARE(load.update(parseProcStat(kStatB)), std::optional<double>(0.0));
    // Idle stepping back is clamped, never negative.
    const auto back = load.update(parseProcStat("cpu0 140 10 70 400 0 5 5 0 0 0\ncpu1 200 0 100 600 0 0 0 0 0 0\n"));
    // cpu0 gains 10 user ticks while its idle count falls from 430 to 400, which counts as 0. That
    // makes 10 busy of 10, plus the 1 tick of cpu1: 10 of 11, about 90.9 percent.
    QCOMPARE(back, std::optional<double>(10.0 / 11.0 * 100.0));
    // A processor coming online counts from its second reading.
    QCOMPARE(load.update(parseProcStat("cpu5 1 1 1 1\n")), std::nullopt);
}

// A missing or unreadable MemTotal or MemAvailable gives no result at all, not a zero. The zeros
// in the invalid rows are filler that memInfo() does not fetch.
void TestSystemMonitor::memInfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint64>("total");
    QTest::addColumn<quint64>("used");
    QTest::newRow("normal") << kMemInfo << true << quint64(16777216) * 1024 << quint64(16777216 - 4194304) * 1024;
    QTest::newRow("no MemAvailable") << QByteArray("MemTotal: 100 kB\nMemFree: 10 kB\n") << false << quint64(0)
                                     << quint64(0);
    QTest::newRow("no MemTotal") << QByteArray("MemAvailable: 100 kB\n") << false << quint64(0) << quint64(0);
    QTest::newRow("garbage number") << QByteArray("MemTotal: lots kB\nMemAvailable: 1 kB\n") << false << quint64(0)
                                    << quint64(0);
    // 10 - 20 in unsigned arithmetic would wrap round to a huge number, so used memory has to stop
    // at 0.
    QTest::newRow("available above total")
        << QByteArray("MemTotal: 10 kB\nMemAvailable: 20 kB\n") << true << quint64(10240) << quint64(0);
}

void TestSystemMonitor::memInfo()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    const auto m = parseMemInfo(text);
    QCOMPARE(m.has_value(), valid);
    if (valid) {
        QFETCH(quint64, total);
        QFETCH(quint64, used);
        QCOMPARE(m->totalBytes, total);
        QCOMPARE(m->usedBytes, used);
    }
}

void TestSystemMonitor::netDevParsing()
{
    // The count for wlan0 lies above the largest signed 64-bit number, so the parser has to read
    // it as unsigned.
    QByteArray text = netDev({{"lo", 5000, 5000}, {"enp3s0", 1000, 2000}, {"wlan0", 18446744073709551000ull, 7}});
    text += "eth1:123 1 0 0 0 0 0 0 456 1 0 0 0 0 0 0\n"; // old kernels: no space after the colon
    text += "  bad: 1 2 3\n";
    const NetCounters c = parseNetDev(text);
    QCOMPARE(c.size(), size_t(4));
    QCOMPARE(c.at(QStringLiteral("enp3s0")), (NetBytes{1000, 2000}));
    QCOMPARE(c.at(QStringLiteral("wlan0")), (NetBytes{18446744073709551000ull, 7}));
    QCOMPARE(c.at(QStringLiteral("eth1")), (NetBytes{123, 456}));
    // The parser keeps the loopback row. Leaving out interfaces is the task of
    // isCountedInterface(), and byteDeltas() shows its effect.
    QCOMPARE(c.at(QStringLiteral("lo")), (NetBytes{5000, 5000}));
}

// The name alone decides. Wired, wireless and mobile names count; loopback stays inside the
// machine, and bytes through a tunnel or a container bridge usually cross a physical interface
// too, where they would count twice.
void TestSystemMonitor::interfaceChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("counted");
    QTest::newRow("enp3s0") << QStringLiteral("enp3s0") << true;
    QTest::newRow("eth0") << QStringLiteral("eth0") << true;
    QTest::newRow("wlp2s0") << QStringLiteral("wlp2s0") << true;
    QTest::newRow("wwan0") << QStringLiteral("wwan0") << true;
    QTest::newRow("lo") << QStringLiteral("lo") << false;
    QTest::newRow("docker0") << QStringLiteral("docker0") << false;
    QTest::newRow("tun0") << QStringLiteral("tun0") << false;
    QTest::newRow("virbr0") << QStringLiteral("virbr0") << false;
}

void TestSystemMonitor::interfaceChoice()
{
    QFETCH(QString, name);
    QFETCH(bool, counted);
    QCOMPARE(isCountedInterface(name), counted);
}

void TestSystemMonitor::byteDeltas_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<quint64>("sent");
    QTest::addColumn<quint64>("received");
    const QByteArray base = netDev({{"lo", 0, 0}, {"eth0", 1000, 500}, {"wlan0", 100, 100}});
    // eth0 sends 1000 and receives 2000 more, wlan0 sends 200 and receives 100 more. The 9999
    // bytes on lo must not show up in either sum.
    QTest::newRow("steady") << base << netDev({{"lo", 9999, 9999}, {"eth0", 3000, 1500}, {"wlan0", 200, 300}})
                            << quint64(1000 + 200) << quint64(2000 + 100);
    // An interface without an earlier reading adds nothing, as its counters may cover a long time
    // before this interval.
    QTest::newRow("new interface, no spike")
        << base << netDev({{"eth0", 1000, 500}, {"wlan0", 100, 100}, {"enx001122", 5000000000ull, 7000000000ull}})
        << quint64(0) << quint64(0);
    QTest::newRow("vanished interface leaves the others")
        << base << netDev({{"eth0", 2000, 600}}) << quint64(100) << quint64(1000);
    // Each direction is judged by itself: eth0's receive counter falls from 1000 to 10 and adds 0,
    // while its send counter still adds 900 - 500 = 400.
    QTest::newRow("counter went down") << base << netDev({{"eth0", 10, 900}, {"wlan0", 100, 100}}) << quint64(400)
                                       << quint64(0);
}

void TestSystemMonitor::byteDeltas()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(quint64, sent);
    QFETCH(quint64, received);
    // Mind the order: the result is sent, then received, the reverse of NetBytes, which holds
    // received first.
    const auto [s, r] = SystemStats::byteDeltas(parseNetDev(before), parseNetDev(after));
    QCOMPARE(s, sent);
    QCOMPARE(r, received);
}

void TestSystemMonitor::disk()
{
    const quint64 gib = 1ull << 30;
    // The arguments are total and available bytes, so 120 available of 500 gives 380 used, in
    // units of 2^30 bytes.
    const DiskSpace d = diskSpace(500 * gib, 120 * gib);
    QCOMPARE(d.totalGB, 500.0);
    QCOMPARE(d.usedGB, 380.0);
    const DiskSpace failed = diskSpace(std::nullopt, std::nullopt);
    QCOMPARE(failed.totalGB, 0.0);
    QCOMPARE(failed.usedGB, 0.0);
}

// Levels are cut down to whole percent, not rounded: 0.599 gives 59. Yet 0.7f - 0.1f lies slightly
// below 0.6 in float and must still give 60, so the cut needs a small tolerance for the error that
// volume steps leave behind.
void TestSystemMonitor::volumePercent_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("percent");
    QTest::newRow("0.339") << 0.339f << 33;
    QTest::newRow("0.7-0.1") << 0.7f - 0.1f << 60;
    QTest::newRow("0.9-0.1") << 0.9f - 0.1f << 80;
    QTest::newRow("0.2+0.1") << 0.2f + 0.1f << 30;
    QTest::newRow("1") << 1.0f << 100;
    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("0.599") << 0.599f << 59;
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 0;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 100;
    QTest::newRow("-infinity") << -std::numeric_limits<float>::infinity() << 0;
}

void TestSystemMonitor::volumePercent()
{
    QFETCH(float, level);
    QFETCH(int, percent);
    QCOMPARE(volumePercentForLevel(level), percent);
}

void TestSystemMonitor::firstSampleThenRealValues()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("stat")), kStatA);
    writeFile(proc.filePath(QStringLiteral("meminfo")), kMemInfo);
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 1000, 2000}}));
    ManualClock clock;
    // The two paths are the folder read as /proc and the home folder whose disk is queried. The
    // interval of 60000 ms keeps the timer quiet, so only the test's own calls to sample() move
    // the readings.
    SystemMonitorService service(nullptr, clock, proc.path(), proc.path(), 60000);
    // Load and network rates need two readings to compare, so they start at 0, while memory is
    // right from the first one.
    QCOMPARE(service.cpuUsage(), 0.0);
    QCOMPARE(service.netUpKBs(), 0.0);
    QCOMPARE(service.netDownKBs(), 0.0);
    QCOMPARE(service.memTotalGB(), 16.0);
    QCOMPARE(service.memUsedGB(), 12.0);
    QTRY_VERIFY_WITH_TIMEOUT(service.diskTotalGB() > 0, 2000);
    QVERIFY(service.diskUsedGB() <= service.diskTotalGB());
    QCOMPARE(service.volume(), 0.5f);

    writeFile(proc.filePath(QStringLiteral("stat")), kStatB);
    // 4096 bytes up and 2048 down over 2 s
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 1000 + 4096, 2000 + 8192}}));
    clock.advanceMs(2000);
    QSignalSpy cpuSpy(&service, &SystemMonitorService::cpuUsageChanged);
    service.sample();
    QCOMPARE(cpuSpy.size(), 1);
    QCOMPARE(service.cpuUsage(), 70.0 / 101.0 * 100.0);
    // Sent bytes grew by 8192 in 2 s, which is 4 KB/s up; received bytes grew by 4096, which is 2
    // KB/s down. The clock must advance before sample() for the 2 s to count.
    QCOMPARE(service.netUpKBs(), 4.0);
    QCOMPARE(service.netDownKBs(), 2.0);

    // Every sample announces its readings, also unchanged ones.
    clock.advanceMs(2000);
    service.sample();
    QCOMPARE(cpuSpy.size(), 2);
    QCOMPARE(service.cpuUsage(), 0.0);
    QCOMPARE(service.netUpKBs(), 0.0);
}

void TestSystemMonitor::networkNoSpikeOnNewOrVanishedInterface()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 0, 0}}));
    ManualClock clock;
    SystemMonitorService service(nullptr, clock, proc.path(), proc.path(), 60000);
    // A dongle with a lifetime's counters plugged in.
    writeFile(proc.filePath(QStringLiteral("net/dev")),
              netDev({{"eth0", 2048, 1024}, {"enx00aabb", 900000000, 900000000}}));
    clock.advanceMs(1000);
    service.sample();
    QCOMPARE(service.netDownKBs(), 2.0);
    QCOMPARE(service.netUpKBs(), 1.0);
    // The dongle goes again; eth0 keeps its rate.
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 4096, 2048}}));
    clock.advanceMs(1000);
    service.sample();
    // eth0 goes from 2048 to 4096 received bytes in 1 s, so 2 KB/s again. The dongle's missing row
    // must neither subtract its 900000000 bytes nor spoil the reading.
    QCOMPARE(service.netDownKBs(), 2.0);
    QCOMPARE(service.netUpKBs(), 1.0);
}

void TestSystemMonitor::failedReadsKeepOrZero()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("stat")), kStatA);
    writeFile(proc.filePath(QStringLiteral("meminfo")), kMemInfo);
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 0, 0}}));
    ManualClock clock;
    SystemMonitorService service(nullptr, clock, proc.path(), proc.path(), 60000);
    writeFile(proc.filePath(QStringLiteral("stat")), kStatB);
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 2048, 2048}}));
    clock.advanceMs(1000);
    service.sample();
    const double cpu = service.cpuUsage();
    QVERIFY(cpu > 0);

    // Processor and memory keep their last values when their files fail.
    QFile::remove(proc.filePath(QStringLiteral("stat")));
    writeFile(proc.filePath(QStringLiteral("meminfo")), "nonsense\n");
    QFile::remove(proc.filePath(QStringLiteral("net/dev")));
    clock.advanceMs(1000);
    service.sample();
    QCOMPARE(service.cpuUsage(), cpu);
    QCOMPARE(service.memTotalGB(), 16.0);
    QCOMPARE(service.netDownKBs(), 2.0); // nothing measured at this sample

    // After a failed network read the next one only records its counters.
    writeFile(proc.filePath(QStringLiteral("net/dev")), netDev({{"eth0", 999999999, 999999999}}));
    clock.advanceMs(1000);
    service.sample();
    // Compared with the last good reading of 2048 bytes, this one would show about 976560 KB/s.
    // The failed read in between has cleared the base for comparison, so the old rate stays until
    // another reading follows.
    QCOMPARE(service.netDownKBs(), 2.0);

    // A home folder that cannot be queried reads as 0 of 0.
    SystemMonitorService gone(nullptr, clock, proc.path(), proc.filePath(QStringLiteral("no/such/home")), 60000);
    QSignalSpy answered(&gone, &SystemMonitorService::diskUsedGBChanged);
    // Waiting for the signal makes sure the zeros below come from the query's answer and not from
    // a look taken before it ended.
    QVERIFY(answered.wait(2000));
    QCOMPARE(gone.diskTotalGB(), 0.0);
    QCOMPARE(gone.diskUsedGB(), 0.0);
}

// The control reports whole percent and the service publishes a level from 0 to 1: 45 becomes
// 0.45, and 130 is held at 1. Without any reading the level starts at 0.5.
void TestSystemMonitor::volumeFollowsControl()
{
    FakeVolumeControl control;
    ManualClock clock;
    QTemporaryDir proc;
    SystemMonitorService service(&control, clock, proc.path(), proc.path(), 60000);
    QCOMPARE(service.volume(), 0.5f); // no reading yet
    control.percent = 45;
    service.sample();
    QCOMPARE(service.volume(), 0.45f);
    control.percent = 130; // above nominal
    service.sample();
    QCOMPARE(service.volume(), 1.0f);
    control.percent.reset(); // server gone: the last value stays
    service.sample();
    QCOMPARE(service.volume(), 1.0f);
}

void TestSystemMonitor::adjustVolume_data()
{
    QTest::addColumn<int>("startPercent");
    QTest::addColumn<float>("step");
    QTest::addColumn<int>("sent");
    QTest::addColumn<float>("published");
    QTest::newRow("0.95 up") << 95 << 0.1f << 100 << 1.0f;
    QTest::newRow("0.05 down") << 5 << -0.1f << 0 << 0.0f;
    QTest::newRow("0.70 down") << 70 << -0.1f << 60 << 0.7f - 0.1f;
    QTest::newRow("0.90 down") << 90 << -0.1f << 80 << 0.9f - 0.1f;
    QTest::newRow("0.50 up") << 50 << 0.1f << 60 << 0.5f + 0.1f;
    QTest::newRow("slider to 0.339") << 50 << 0.339f - 0.5f << 33 << 0.5f + (0.339f - 0.5f);
}

void TestSystemMonitor::adjustVolume()
{
    QFETCH(int, startPercent);
    QFETCH(float, step);
    QFETCH(int, sent);
    QFETCH(float, published);
    FakeVolumeControl control;
    control.percent = startPercent;
    ManualClock clock;
    QTemporaryDir proc;
    SystemMonitorService service(&control, clock, proc.path(), proc.path(), 60000);
    QSignalSpy spy(&service, &SystemMonitorService::volumeChanged);
    service.adjustVolume(step);
    // Comparing the whole list also proves that one step sends exactly one request.
    QCOMPARE(control.sets, QList<int>{sent});
    QCOMPARE(service.volume(), published);
    QCOMPARE(spy.size(), 1);
}

void TestSystemMonitor::adjustWithoutSoundServerDoesNothing()
{
    FakeVolumeControl control;
    ManualClock clock;
    QTemporaryDir proc;
    SystemMonitorService service(&control, clock, proc.path(), proc.path(), 60000);
    service.adjustVolume(0.1f);
    QVERIFY(control.sets.isEmpty());
    QCOMPARE(service.volume(), 0.5f);
    SystemMonitorService none(nullptr, clock, proc.path(), proc.path(), 60000);
    none.adjustVolume(0.1f);
    QCOMPARE(none.volume(), 0.5f);

    // A step that is not a number leaves the volume alone.
    control.percent = 40;
    service.sample();
    // volumePercentForLevel() turns NaN into 0 percent, so a NaN level passed on to it would ask
    // for silence.
    service.adjustVolume(std::numeric_limits<float>::quiet_NaN());
    QVERIFY(control.sets.isEmpty());
    QCOMPARE(service.volume(), 0.4f);
}

// A home folder whose file system hangs (a lost network mount) does not
// hold the sampling: the other readings go on, no second query piles up,
// and the disk readings arrive when the query answers.
void TestSystemMonitor::hungDiskQueryDoesNotBlockSampling()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("stat")), kStatA);
    writeFile(proc.filePath(QStringLiteral("meminfo")), kMemInfo);
    ManualClock clock;
    SystemMonitorService service(nullptr, clock, proc.path(), proc.path(), 60000);
    // Let the query started by the constructor finish first. Were it still running, sample() would
    // start no other and the replacement below would not be called in time.
    QTRY_VERIFY_WITH_TIMEOUT(service.diskTotalGB() > 0, 2000);

    // Shared with the query threads, which may outlive this function.
    const auto release = std::make_shared<QSemaphore>();
    const auto counted = std::make_shared<QAtomicInt>();
    QAtomicInt &queries = *counted;
    // The lambda holds its own shares of the semaphore and the counter, so both stay valid in a
    // query thread that is still running when the test returns.
    service.setDiskQuery([release, counted](const QString &) -> std::optional<std::pair<quint64, quint64>> {
        counted->fetchAndAddRelaxed(1);
        release->acquire();
        return std::pair{quint64(500) << 30, quint64(120) << 30};
    });
    QElapsedTimer timer;
    timer.start();
    // The last round, i = 4, leaves 8388608 kB available, hence the 8 GB used checked below:
    // memory is still being read while the disk query hangs.
    for (int i = 0; i < 5; ++i) {
        writeFile(proc.filePath(QStringLiteral("meminfo")),
                  i % 2 ? kMemInfo : QByteArray(kMemInfo).replace("4194304", "8388608"));
        service.sample();
    }
    QVERIFY(timer.elapsed() < 500);
    QCOMPARE(service.memUsedGB(), 8.0);
    QTRY_COMPARE(queries.loadRelaxed(), 1);
    // Gives a wrongly started second query time to show up before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(queries.loadRelaxed(), 1);
    QVERIFY(service.diskTotalGB() != 500.0);

    release->release();
    QTRY_COMPARE_WITH_TIMEOUT(service.diskTotalGB(), 500.0, 2000);
    QCOMPARE(service.diskUsedGB(), 380.0);
    service.sample();
    QTRY_COMPARE(queries.loadRelaxed(), 2);
    // The second query is blocked as well; this lets its thread come to an end.
    release->release();
}

// The file stays the same throughout, so the signals also show that a sample announces readings
// that have not changed. They come from the 10 ms timer, as nothing here calls sample().
void TestSystemMonitor::timerSamples()
{
    QTemporaryDir proc;
    writeFile(proc.filePath(QStringLiteral("meminfo")), kMemInfo);
    SystemMonitorService service(nullptr, Clock::system(), proc.path(), proc.path(), 10);
    QSignalSpy spy(&service, &SystemMonitorService::memTotalGBChanged);
    QTRY_VERIFY_WITH_TIMEOUT(spy.size() >= 3, 2000);
}

void TestSystemMonitor::readsThisMachine()
{
    // The real kernel files parse: some processors, some memory, a disk.
    QVERIFY(!parseProcStat([] {
                 QFile f(QStringLiteral("/proc/stat"));
                 return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
             }())
                 .empty());
    SystemMonitorService service(nullptr, Clock::system(), QStringLiteral("/proc"), QDir::homePath(), 60000);
    QVERIFY(service.memTotalGB() > 0);
    QVERIFY(service.memUsedGB() > 0 && service.memUsedGB() < service.memTotalGB());
    QTRY_VERIFY_WITH_TIMEOUT(service.diskTotalGB() > 0, 2000);
    // Lets some processor ticks and time pass between the constructor's reading and the next one.
    QTest::qWait(50);
    service.sample();
    QVERIFY(service.cpuUsage() >= 0 && service.cpuUsage() <= 100);
    QVERIFY(service.netUpKBs() >= 0 && service.netDownKBs() >= 0);
}

QTEST_GUILESS_MAIN(TestSystemMonitor)
#include "tst_systemmonitor.moc"
