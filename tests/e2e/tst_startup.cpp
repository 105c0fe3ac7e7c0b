// The real binary: launch, one instance per session, screen changes.
#include "BrimletProcess.h"
#include "NotchWindows.h"
#include "PrivateBus.h"
#include "SettingsStore.h"
#include "VirtualDisplay.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Waits for a second launch to end; its exit code, or -1.
int waitForExit(BrimletProcess &p, int timeoutMs)
{
    // A time-out and a crash both come back as -1. The exit code means something only after a
    // normal exit, so a crash cannot pass for the 0 the caller expects.
    if (!p.process().waitForFinished(timeoutMs))
        return -1;
    return p.process().exitStatus() == QProcess::NormalExit ? p.process().exitCode() : -1;
}
} // namespace

// The class has no members. Each test builds its own process, and its own display where it needs
// one, so a test can run alone or in any order.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void launchesAndStaysUp();
    void runsWithoutSessionBus();
    void followsScreenChanges();
    void menuFromARightClick();
    void outlineIsSmoothOnACompositingDesktop();
};

void TestStartup::launchesAndStaysUp()
{
    // The display wraps the bus's environment, so both launches below get the same screen and the
    // same session bus. Locals go in reverse order: the processes end before the bus and display
    // they are connected to.
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    const QProcessEnvironment env = display.environment(bus.environment());

    BrimletProcess first(env);
    QVERIFY(first.start());
    QVERIFY2(first.waitForLog("brimlet.AppDelegate info: applicationDidFinishLaunching", 20000),
             first.log().constData());
    // The name has to be on the bus before the second launch, which shares this bus.
    QVERIFY(bus.waitForName(QStringLiteral("io.brimlet.Brimlet"), 10000));
    // Leaves a second in which a crash just after the launch line would show.
    QTest::qWait(1000);
    QVERIFY2(first.isRunning(), first.log().constData());

    // The first start stored its once-only keys.
    QFile settings(first.homePath() + QStringLiteral("/config/brimlet/settings.json"));
    // Only the key names are looked for in the raw bytes, not their values.
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    QVERIFY(stored.contains("hasPromptedLoginItem"));
    QVERIFY(stored.contains("notchProfiles"));

    // A second launch in the same session hands over and leaves.
    BrimletProcess second(env);
    QVERIFY(second.start());
    // Three signs together make the hand-over: the second ends with 0, it never logs a finished
    // launch, and the first logs that it opens its preferences.
    QCOMPARE(waitForExit(second, 20000), 0);
    QVERIFY2(!second.log().contains("applicationDidFinishLaunching"), second.log().constData());
    QVERIFY2(first.waitForLog("brimlet.AppDelegate info: openPreferences", 10000), first.log().constData());
    QVERIFY(first.isRunning());
}

void TestStartup::runsWithoutSessionBus()
{
    // The test environment has no bus and the offscreen platform.
    BrimletProcess brimlet;
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    // Checked without waiting, so the line must be out by the time the launch line has been seen.
    QVERIFY(brimlet.log().contains("no session bus"));
    QTest::qWait(500);
    QVERIFY2(brimlet.isRunning(), brimlet.log().constData());
}

void TestStartup::followsScreenChanges()
{
    // This kind of display is used because monitors are added and removed while it runs. A machine
    // that cannot start it skips the test instead of failing it.
    VirtualDisplay display(VirtualDisplay::Kind::XorgDummy);
    if (!display.isRunning())
        QSKIP("Xorg with the dummy driver did not start");
    // The monitor is set before Brimlet starts, so that this change is not one it sees; the check
    // for an absent "screensDidChange" below relies on that.
    QVERIFY(display.setMonitor(0, 1512, 982, 0, 0));
    BrimletProcess brimlet(display.environment());
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    QVERIFY(!brimlet.log().contains("screensDidChange"));
    // The strip is centred: (1512 - 200) / 2 = 656.
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display), QStringList{QStringLiteral("656,0 200x36")}, 5000);

    // The second monitor sits to the right of the first, from x = 1512. Its strip is expected at
    // 1512 + (1280 - 200) / 2 = 2052.
    QVERIFY(display.setMonitor(1, 1280, 800, 1512, 0));
    QVERIFY2(brimlet.waitForLog("screensDidChange — reapplying notch", 10000), brimlet.log().constData());
    // Gives a surplus rebuild time to reach the log before the lines are counted.
    QTest::qWait(1000);
    const qsizetype afterPlug = brimlet.log().count("screensDidChange");
    QCOMPARE(afterPlug, 1); // one rebuild for the whole change
    // 2052 stands before 656 because the expected list is in text order, not left to right.
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display),
                              (QStringList{QStringLiteral("2052,0 200x36"), QStringLiteral("656,0 200x36")}), 5000);

    QVERIFY(display.unplugMonitor(1));
    // The log still holds the line from plugging in, so only a higher count shows a new change.
    // The exact count is taken after another second, again to catch a surplus rebuild.
    QTRY_VERIFY_WITH_TIMEOUT(brimlet.log().count("screensDidChange") > afterPlug, 10000);
    QTest::qWait(1000);
    QCOMPARE(brimlet.log().count("screensDidChange"), afterPlug + 1);
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display), QStringList{QStringLiteral("656,0 200x36")}, 5000);
    QVERIFY2(brimlet.isRunning(), brimlet.log().constData());
}

void TestStartup::menuFromARightClick()
{
    // The default screen is taken as 1920 wide, which puts the strip at (1920 - 200) / 2 = 860.
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    BrimletProcess brimlet(display.environment());
    {
        // Not the first start: nothing is asked.
        SettingsStore store(brimlet.homePath() + QStringLiteral("/config/brimlet/settings.json"));
        // The braces end this store before the program starts, so the test holds no store of its
        // own on the file while Brimlet uses it.
        store.setBool(QStringLiteral("hasPromptedLoginItem"), true);
        store.setBool(QStringLiteral("hasRequestedPermissions"), true);
    }
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display), QStringList{QStringLiteral("860,0 200x36")}, 5000);

    // Without a tray the notch itself carries the menu; its first item is
    // "Enable Notch".
    bool ok = false;
    // Button 3 at 960,18 is the middle of the strip: 860 + 100 across and 36 / 2 down.
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("18"), QStringLiteral("click"),
                 QStringLiteral("3")},
                &ok);
    QVERIFY(ok);
    // The menu needs time to appear, or the next click would miss it. That click lands 40 right of
    // and 12 below the first, on the menu's first item.
    QTest::qWait(700);
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("30"), QStringLiteral("click"),
                 QStringLiteral("1")},
                &ok);
    QVERIFY(ok);
    QVERIFY2(brimlet.waitForLog("toggleNotch → disabled", 10000), brimlet.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display), QStringList(), 5000);

    QTest::qWait(300);
    QVERIFY(brimlet.isRunning());
    QVERIFY(!brimlet.log().contains("Registered as login item"));
    QFile settings(brimlet.homePath() + QStringLiteral("/config/brimlet/settings.json"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // A new store reads the file again, so the value is the one that reached the disk. Opening the
    // file first proves that it exists.
    QVERIFY(SettingsStore(settings.fileName()).boolValue(QStringLiteral("isEnabled")) == false);
}

void TestStartup::outlineIsSmoothOnACompositingDesktop()
{
    // Without a compositor X can only clip the window to a one-bit shape;
    // with one the strip's rounded corners blend into what lies behind.
    VirtualDisplay display(VirtualDisplay::Kind::Xvfb, 1512, 982);
    QVERIFY(display.isRunning());
    QProcess compositor;
    compositor.setProcessEnvironment(display.environment());
    compositor.start(QStringLiteral("xcompmgr"), {});
    // This proves only that the program was started, not that it has taken over the screen; hence
    // the further wait before Brimlet is launched.
    QVERIFY2(compositor.waitForStarted(5000), "xcompmgr is missing");
    // Brimlet asks at start-up whether a compositor runs.
    QTest::qWait(500);

    BrimletProcess brimlet(display.environment());
    QVERIFY(brimlet.start());
    QTRY_VERIFY_WITH_TIMEOUT(!notchWindows(display).isEmpty(), 20000);
    QTest::qWait(800);

    // The strip's bottom-left corner: 200 x 36 at the top centre, radius 10.
    const int left = (1512 - 200) / 2;
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("corner.png"));
    bool ok = false;
    // Saves 20 x 18 pixels from 652,20: four columns left of the strip, two rows below it, and the
    // whole rounded corner between them.
    display.run(QStringLiteral(BRIMLET_SCREEN_PROBE),
                {QStringLiteral("--save"), QString::number(left - 4), QStringLiteral("20"), QStringLiteral("20"),
                 QStringLiteral("18"), shot},
                &ok);
    QVERIFY(ok);
    const QImage corner(shot);
    QVERIFY(!corner.isNull());
    // The top-left pixel lies four columns outside the strip, so it shows the background.
    const QRgb behind = corner.pixel(0, 0);
    int blended = 0;
    for (int y = 0; y < corner.height(); ++y) {
        for (int x = 0; x < corner.width(); ++x) {
            const int g = qGray(corner.pixel(x, y));
            // Counts greys clearly apart from both black and the background. With a background of
            // 128, values from 25 to 103 count.
            if (g > 24 && g < qGray(behind) - 24)
                ++blended;
        }
    }
    // A dark background would leave no room for the greys counted above: at 49 or less, no value
    // could match.
    QVERIFY2(qGray(behind) > 60, "the compositor left the background black");
    // A one-bit outline has only strip and background pixels, so it would give a count near zero.
    QVERIFY2(blended >= 4, qPrintable(QStringLiteral("%1 blended edge pixels").arg(blended)));
    compositor.terminate();
    compositor.waitForFinished(2000);
}

// No GUI application is needed here: the windows belong to the launched program, and QImage works
// without one.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
