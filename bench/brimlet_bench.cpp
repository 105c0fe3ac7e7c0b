// Drives Brimlet's own pieces for the benchmarks that need more than the
// running binary: window rebuilds (profile switches) and the zip action.
//   brimlet_bench rebuilds N   RSS after 10 and after N rebuilds
//   brimlet_bench zip N        the zip action on N small files vs. /usr/bin/zip alone
#include "DesktopInput.h"
#include "DropActionsService.h"
#include "Log.h"
#include "NotchManager.h"
#include "QtScreenList.h"
#include "QuickNotchWindowControllerFactory.h"
#include "SettingsStore.h"
#include "WidgetViewTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// A statically linked QML module is kept by the linker and registers its types only when something
// refers to its plugin, which these two imports do.
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)

namespace {
// Resident memory of this process in KiB, or -1 if the status file cannot be opened or has no such
// line. From "VmRSS:   51200 kB", dropping six characters, trimming and taking the first word
// gives 51200.
long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Handles events for at least `ms` milliseconds, so timers and queued calls go on running, which a
// sleep would prevent. processEvents() leaves deferred deletions alone here, so rebuilds() sends
// those itself.
void settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Needs n > 10, which main() checks: the first ten rebuilds warm caches up, and growth is measured
// over the rest. With n = 1000 it covers 990 rebuilds.
int rebuilds(int n)
{
    // Locals are destroyed in reverse order, so the manager goes before the store, factory and
    // screens it was given, and the factory before its engine.
    SettingsStore store;
    DropActionsService drop;
    DesktopInput input;
    const WidgetViewTable views;
    QQmlEngine engine;
    QuickNotchWindowControllerFactory windows(engine, views, input);
    QtScreenList screens;
    NotchServices services;
    services.dropService = &drop;
    NotchManager manager(store, services, windows, screens);
    int applied = 0;
    // Connected before the first applyNotch(), so a signal from that call is counted as well.
    QObject::connect(&manager, &NotchManager::notchApplied, [&applied] { ++applied; });
    manager.applyNotch();
    settle(500);
    const auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Steps through indices 0 to 3 so that consecutive rebuilds within a cycle ask for
            // different profiles.
            manager.applyProfile(i % 4);
            // One rebuild per event-loop turn; let it and the windows' deferred
            // deletions run.
            settle(5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        settle(300);
    };
    cycle(10);
    const long after10 = rssKiB();
    cycle(n - 10);
    const long afterN = rssKiB();
    std::printf("rebuilds applied=%d rss_after_10_mib=%.1f rss_after_%d_mib=%.1f growth_mib=%.2f\n", applied,
                after10 / 1024.0, n, afterN / 1024.0, (afterN - after10) / 1024.0);
    return 0;
}

// Returns 1 if a file cannot be created and 2 if the action reports nothing within 600 seconds;
// main() passes both on as the exit code.
int zip(int n)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("files"));
    QList<QUrl> urls;
    QStringList names;
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("file%1.txt").arg(i);
        QFile f(dir.filePath(QStringLiteral("files/") + name));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // The file is flushed and closed when `f` goes out of scope, before either timing starts.
        f.write(QByteArray(200, char('a' + i % 26)));
        urls.append(QUrl::fromLocalFile(f.fileName()));
        names.append(name);
    }
    DropActionsService drop;
    QSignalSpy finished(&drop, &DropActionsService::lastStatusChanged);
    QElapsedTimer t;
    t.start();
    drop.perform(DropActionID::Zip, urls);
    // Ends the timing at the first status change that arrives while waiting.
    if (!finished.wait(600'000))
        return 2;
    const qint64 actionMs = t.elapsed();

    QProcess bare;
    // Running inside the directory lets zip take the bare names, while the archive itself lands
    // one level up, outside the input.
    bare.setWorkingDirectory(dir.filePath(QStringLiteral("files")));
    t.restart();
    bare.start(QStringLiteral("/usr/bin/zip"),
               QStringList{QStringLiteral("-r"), QStringLiteral("-y"), QStringLiteral("-q"),
                           dir.filePath(QStringLiteral("bare.zip")), QStringLiteral("--")}
                   + names);
    bare.waitForFinished(600'000);
    const qint64 bareMs = t.elapsed();
    std::printf("zip files=%d action_ms=%lld bare_zip_ms=%lld ratio=%.2f status=\"%s\"\n", n,
                static_cast<long long>(actionMs), static_cast<long long>(bareMs),
                bareMs > 0 ? double(actionMs) / double(bareMs) : 0.0, qPrintable(drop.lastStatus()));
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    Log::installMessagePattern();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    // A missing or non-numeric count becomes 0, which fails both checks below and ends at the
    // usage text.
    const int n = args.value(2).toInt();
    if (mode == QLatin1String("rebuilds") && n > 10)
        return rebuilds(n);
    if (mode == QLatin1String("zip") && n > 0)
        return zip(n);
    QTextStream(stderr) << "usage: brimlet_bench rebuilds N (N > 10) | zip N\n";
    return 64;
}
