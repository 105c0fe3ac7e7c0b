// The Preferences window of the real binary: its own process, which comes
// and goes with the window, and the settings the two processes share.
#include "BrimletProcess.h"
#include "NotchWindows.h"
#include "PrivateBus.h"
#include "SettingsStore.h"
#include "VirtualDisplay.h"

#include <QFile>
#include <QTest>

#include <csignal>

namespace {
const auto kTitle = QStringLiteral("^Brimlet Preferences$");

// A process that has ended (gone, or a zombie nobody reaped yet).
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) == "Z";
}

QByteArray mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

struct Desktop {
    VirtualDisplay display;
    PrivateBus bus;
    QProcessEnvironment env = display.environment(bus.environment());

    QStringList preferencesWindows() const
    {
        const QString out = QString::fromLatin1(
            display.run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), kTitle}));
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    qint64 pidOf(const QString &window) const
    {
        return display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window}).trimmed().toLongLong();
    }
    QByteArray geometryOf(const QString &window) const
    {
        return display.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    }
    // Starting brimlet again asks the running one for its Preferences.
    bool askForPreferences() const
    {
        BrimletProcess second(env);
        return second.start() && second.process().waitForFinished(20000) && second.process().exitCode() == 0;
    }
    void clickIn(const QString &window, int x, int y) const
    {
        display.run(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                     QString::number(y)});
        display.run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
    }
    // The close button of a window manager (WM_DELETE_WINDOW).
    void close(const QString &window) const
    {
        display.run(QStringLiteral("python3"),
                    {QStringLiteral(BRIMLET_SOURCE_DIR "/tests/support/close_window.py"), window});
    }
};
} // namespace

class TestPreferencesE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensInAProcessOfItsOwn();
    void panelFollowsStoredChanges();
};

void TestPreferencesE2E::opensInAProcessOfItsOwn()
{
    Desktop d;
    QVERIFY(d.display.isRunning());
    QVERIFY(d.bus.isRunning());
    BrimletProcess brimlet(d.env);
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    QVERIFY(d.bus.waitForName(QStringLiteral("io.brimlet.Brimlet"), 10000));

    QVERIFY(d.askForPreferences());
    QTRY_COMPARE_WITH_TIMEOUT(d.preferencesWindows().size(), 1, 15000);
    const QString window = d.preferencesWindows().first();
    const qint64 preferences = d.pidOf(window);
    QVERIFY(preferences > 0);
    QVERIFY(preferences != brimlet.pid());
    // Qt Quick Controls and its styles live in that process only.
    QTRY_VERIFY(mappedFiles(preferences).contains("libQt6QuickTemplates2"));
    const QByteArray resident = mappedFiles(brimlet.pid());
    QVERIFY(!resident.contains("libQt6QuickTemplates2"));
    QVERIFY(!resident.contains("libQt6QuickControls2"));
    QVERIFY(!resident.contains("libQt6QuickWidgets"));

    // Asked again, the same window comes forward.
    d.display.run(QStringLiteral("xdotool"),
                  {QStringLiteral("windowmove"), window, QStringLiteral("40"), QStringLiteral("30")});
    QVERIFY(d.askForPreferences());
    QTRY_COMPARE(brimlet.log().count("openPreferences"), 2);
    QTest::qWait(300);
    QCOMPARE(d.preferencesWindows(), QStringList{window});
    const QByteArray moved = d.geometryOf(window);
    QVERIFY2(moved.contains("Position: 40,30"), moved.constData());

    // Its switch turns the notch off in Brimlet, and on again; the section
    // chosen is the one the next window opens on.
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display).size(), 1, 5000);
    d.clickIn(window, 236, 74); // "Enable Notch overlay"
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display).size(), 0, 5000);
    d.clickIn(window, 236, 74);
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display).size(), 1, 5000);
    d.clickIn(window, 67, 106); // the "Drop Actions" row of the sidebar

    // Closing it ends its process; Brimlet stays, and the next window
    // comes back where the last one was.
    d.close(window);
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(preferences), 5000);
    QVERIFY(d.preferencesWindows().isEmpty());
    QVERIFY(brimlet.isRunning());
    QVERIFY(d.askForPreferences());
    QTRY_COMPARE_WITH_TIMEOUT(d.preferencesWindows().size(), 1, 15000);
    const QString reopened = d.preferencesWindows().first();
    const QByteArray again = d.geometryOf(reopened);
    QVERIFY2(again.contains("Position: 40,30"), again.constData());
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(d.pidOf(reopened)));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray args = cmdline.readAll();
    QVERIFY2(args.contains(QByteArray("--section\0Drop Actions\0", 23)), args.constData());

    // Brimlet killed outright takes the window with it.
    const qint64 second = d.pidOf(reopened);
    QVERIFY(second > 0 && second != preferences);
    ::kill(pid_t(brimlet.pid()), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(hasEnded(second), 3000);
    const QByteArray log = brimlet.log();
    QVERIFY2(!log.contains("failed to load"), log.constData());
    QVERIFY2(!log.contains("Preferences ended with"), log.constData());
}

void TestPreferencesE2E::panelFollowsStoredChanges()
{
    Desktop d;
    QVERIFY(d.display.isRunning());
    BrimletProcess brimlet(d.env);
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display).size(), 1, 10000);

    // Another process switches the notch off and on (the Preferences
    // process does it this way); the panel follows within a moment.
    SettingsStore other(brimlet.homePath() + QStringLiteral("/config/brimlet/settings.json"));
    other.setBool(QStringLiteral("isEnabled"), false);
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display).size(), 0, 5000);
    other.setDouble(QStringLiteral("notchWidth"), 260);
    other.setBool(QStringLiteral("isEnabled"), true);
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(d.display), QStringList{QStringLiteral("830,0 260x36")}, 5000);
    QVERIFY(brimlet.isRunning());
}

QTEST_GUILESS_MAIN(TestPreferencesE2E)
#include "tst_preferences_e2e.moc"
