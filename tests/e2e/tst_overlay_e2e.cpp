// The overlay windows on an Xorg server with two monitors, driven with
// xdotool: hover expand and collapse, a file drag from another program
// that opens the panel before the pointer arrives and drops on a tile, and
// the notices the user sees on screen after a drop or a screen change.
#include "BrimletProcess.h"
#include "SettingsStore.h"
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QRect kCollapsed0(656, 0, 200, 36);
const QRect kExpanded0(356, 0, 800, 110);
const QRect kCollapsed1(1512 + 960 - 100, 0, 200, 36);
// The black band above the zones of the first screen's open panel.
const QRect kBand0(356 + 10, 1, 780, 17);

class Desktop
{
public:
    Desktop()
        : display(VirtualDisplay::Kind::XorgDummy)
    {
    }
    bool setUp()
    {
        return display.isRunning() && display.setMonitor(0, 1512, 982, 0, 0)
            && display.setMonitor(1, 1920, 1080, 1512, 0);
    }

    QByteArray xdotool(const QStringList &args, bool *ok = nullptr) const
    {
        return display.run(QStringLiteral("xdotool"), args, ok);
    }

    // The overlay windows on screen, sorted left to right.
    QList<QRect> overlays() const
    {
        QList<QRect> rects;
        const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Brimlet overlay$")});
        static const QRegularExpression pos(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
        static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
        for (const QByteArray &id : ids.split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            const QString out =
                QString::fromUtf8(xdotool({QStringLiteral("getwindowgeometry"), QString::fromLatin1(id.trimmed())}));
            const auto p = pos.match(out);
            const auto s = size.match(out);
            if (p.hasMatch() && s.hasMatch())
                rects.append(
                    QRect(p.captured(1).toInt(), p.captured(2).toInt(), s.captured(1).toInt(), s.captured(2).toInt()));
        }
        std::sort(rects.begin(), rects.end(), [](const QRect &a, const QRect &b) { return a.x() < b.x(); });
        return rects;
    }

    void moveBy(int dx, int dy, int steps) const { display.moveBy(dx, dy, steps); }
    void warpTo(int x, int y) const { xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}); }

    VirtualDisplay display;
};

// Bright pixels in screen rectangles, sampled every 50 ms by a helper on
// the same display: what the user sees, not what the log says.
class ScreenProbe
{
public:
    bool start(const Desktop &desktop, const QList<QRect> &rects)
    {
        QStringList args{QStringLiteral("50")};
        for (const QRect &r : rects)
            args << QString::number(r.x()) << QString::number(r.y()) << QString::number(r.width())
                 << QString::number(r.height());
        m_process.setProcessEnvironment(desktop.display.environment());
        m_process.start(QStringLiteral(BRIMLET_SCREEN_PROBE), args);
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer ready(10000);
        while (!m_out.contains("ready\n") && !ready.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput();
        }
        m_out = m_out.mid(m_out.indexOf("ready\n") + 6);
        return m_process.state() == QProcess::Running;
    }
    ~ScreenProbe()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    // Samples since the last call: elapsed ms, then one count per rectangle.
    QList<QList<int>> take()
    {
        m_out += m_process.readAllStandardOutput();
        QList<QList<int>> samples;
        const qsizetype end = m_out.lastIndexOf('\n');
        if (end < 0)
            return samples;
        for (const QByteArray &line : m_out.left(end).split('\n')) {
            QList<int> values;
            for (const QByteArray &v : line.trimmed().split(' '))
                values << v.toInt();
            if (values.size() > 1)
                samples << values;
        }
        m_out = m_out.mid(end + 1);
        return samples;
    }
    // Waits for a sample in which rectangle `index` is lit (or dark);
    // returns its time, or -1.
    int waitFor(int index, bool lit, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            m_process.waitForReadyRead(100);
            for (const QList<int> &s : take()) {
                if ((s.value(index + 1) > kLit) == lit)
                    return s.first();
            }
        }
        return -1;
    }

private:
    // Text on the notice capsule; a black face has none.
    static constexpr int kLit = 8;
    QProcess m_process;
    QByteArray m_out;
};

int count(const QByteArray &log, const QByteArray &text)
{
    return int(log.count(text));
}

bool waitForCount(BrimletProcess &app, const QByteArray &text, int n, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (count(app.log(), text) < n) {
        if (deadline.hasExpired() || !app.isRunning())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Starts the drag source helper at (x, y) and waits until it shows.
bool startSource(QProcess &source, const Desktop &desktop, int x, int y, const QStringList &what)
{
    source.setProcessEnvironment(desktop.display.environment());
    source.start(QStringLiteral(BRIMLET_DRAG_SOURCE), QStringList{QString::number(x), QString::number(y)} + what);
    if (!source.waitForStarted(5000))
        return false;
    QDeadlineTimer ready(20000);
    QByteArray out;
    while (!out.contains("ready") && !ready.hasExpired() && source.state() == QProcess::Running) {
        source.waitForReadyRead(100);
        out += source.readAllStandardOutput();
    }
    return out.contains("ready");
}

// Stops the program and checks it went without sanitizer reports.
void stopCleanly(BrimletProcess &app)
{
    app.stop();
    const QByteArray log = app.log();
    QVERIFY2(!log.contains("Sanitizer") && !log.contains("runtime error"), log.constData());
}

// From the drag source at (100, 400) to the middle tile (zip) of the
// three default ones, window x 400, and released there.
void dragToZipTile(const Desktop &desktop, BrimletProcess &app)
{
    desktop.warpTo(200, 500);
    desktop.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Drag a little inside the source until the overlay has noticed.
    QDeadlineTimer noticed(20000);
    while (count(app.log(), "global file drag detected (1 file(s)) — proactively expanding") == 0
           && !noticed.hasExpired()) {
        desktop.moveBy(3, -3, 2);
        QTest::qWait(50);
    }
    QVERIFY2(count(app.log(), "global file drag detected (1 file(s)) — proactively expanding") == 1,
             app.log().constData());
    // Open before the pointer got there, on one screen only.
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kExpanded0, kCollapsed1}), 20000);

    // To the middle tile (zip) of the three default ones: window x 400.
    const QByteArray where = desktop.xdotool({QStringLiteral("getmouselocation")});
    static const QRegularExpression xy(QStringLiteral("x:(\\d+) y:(\\d+)"));
    const auto m = xy.match(QString::fromUtf8(where));
    QVERIFY(m.hasMatch());
    desktop.moveBy(756 - m.captured(1).toInt(), 60 - m.captured(2).toInt(), 40);
    QVERIFY2(waitForCount(app, "drag entered: 1 file(s)", 1), app.log().constData());
    desktop.moveBy(2, 0, 2);
    QTest::qWait(200);
    desktop.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Says in the log which notice shows, so a test knows the lit text's words.
QProcessEnvironment withNoticeLog(QProcessEnvironment env)
{
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("brimlet.*.debug=true"));
    return env;
}

bool start(BrimletProcess &app)
{
    {
        // Not the first start: no login question over the desktop.
        SettingsStore store(app.homePath() + QStringLiteral("/config/brimlet/settings.json"));
        store.setBool(QStringLiteral("hasPromptedLoginItem"), true);
        store.setBool(QStringLiteral("hasRequestedPermissions"), true);
    }
    return app.start();
}

// Starts Brimlet and waits for the strips of both monitors.
bool startOnBothScreens(BrimletProcess &app, const Desktop &desktop)
{
    return start(app) && waitForCount(app, "NotchWindowController created for screen", 2)
        && QTest::qWaitFor([&] { return desktop.overlays().size() == 2; }, 20000);
}

// A small file to drag.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
    return path;
}
} // namespace

class TestOverlayE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hoverExpandsOnlyThatWindowAndLeaveCollapses();
    void fileDragOpensPanelEarlyAndDropRunsTile();
    void dragReleasedElsewhereAndOtherDragsLeaveOverlayAlone();
    void screenChangeNoticeOnTheRebuiltStrips();
    void dropResultSeenAfterLeaving();
    void stripVolumeButtonCanBeClicked();
};

void TestOverlayE2E::hoverExpandsOnlyThatWindowAndLeaveCollapses()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    desktop.warpTo(756, 500);
    BrimletProcess app(desktop.display.environment());
    QVERIFY(start(app));
    QVERIFY2(waitForCount(app, "NotchWindowController created for screen", 2), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);

    desktop.moveBy(0, -490, 10); // into the first notch
    QVERIFY2(waitForCount(app, "expand → 800.000000×110.000000", 1), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kExpanded0, kCollapsed1}), 20000);

    desktop.moveBy(0, 400, 4);
    QElapsedTimer sinceLeave;
    sinceLeave.start();
    QVERIFY2(waitForCount(app, "mouse exited — scheduling collapse", 1), app.log().constData());
    QVERIFY2(waitForCount(app, "collapse → 200.000000×36.000000", 1), app.log().constData());
    // About 0.3 s after the pointer left, not at once.
    QVERIFY2(sinceLeave.elapsed() >= 200, qPrintable(QString::number(sinceLeave.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);
    QCOMPARE(count(app.log(), "expand → "), 1);
    stopCleanly(app);
}

void TestOverlayE2E::fileDragOpensPanelEarlyAndDropRunsTile()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("report.txt"), "hello\n");
    QVERIFY(QFile::exists(file));
    desktop.warpTo(200, 500);
    BrimletProcess app(withNoticeLog(desktop.display.environment()));
    QVERIFY2(startOnBothScreens(app, desktop), app.log().constData());

    QProcess source;
    QVERIFY(startSource(source, desktop, 100, 400, {file}));
    ScreenProbe probe;
    QVERIFY(probe.start(desktop, {kBand0}));

    dragToZipTile(desktop, app);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(waitForCount(app, "executing action: zip on 1 file(s)", 1), app.log().constData());
    QVERIFY(count(app.log(), "drag performed: 1 file(s) at (") == 1);
    QVERIFY(count(app.log(), "drag performed but no files") == 0);
    // The archive lands beside the file, and the status says where.
    QVERIFY2(waitForCount(app, "zip → Zipped to ", 1), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList({QStringLiteral("*.zip")}).size(), 1, 10000);

    // The pointer rests where it dropped: the panel stays open and says
    // the result above its zones, for 3 s.
    QVERIFY(waitForCount(app, "notice: Zipped to ", 1, 3000));
    QTest::qWait(300); // past the drop row's fade
    probe.take();
    const int shown = probe.waitFor(0, true, 3000);
    QVERIFY(shown >= 0);
    QCOMPARE(desktop.overlays(), (QList<QRect>{kExpanded0, kCollapsed1}));
    const int gone = probe.waitFor(0, false, 5000);
    QVERIFY2(gone - shown >= 2000 && gone - shown <= 3500, qPrintable(QString::number(gone - shown)));
    QCOMPARE(desktop.overlays(), (QList<QRect>{kExpanded0, kCollapsed1}));

    source.terminate();
    source.waitForFinished(3000);
    stopCleanly(app);
}

void TestOverlayE2E::dragReleasedElsewhereAndOtherDragsLeaveOverlayAlone()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("photo.png"), QByteArray());
    QVERIFY(QFile::exists(file));
    BrimletProcess app(desktop.display.environment());
    QVERIFY2(startOnBothScreens(app, desktop), app.log().constData());
    QProcess files;
    QVERIFY(startSource(files, desktop, 100, 400, {file}));
    QProcess text;
    QVERIFY(startSource(text, desktop, 400, 400, {QStringLiteral("--text"), QStringLiteral("some words")}));

    // A file drag that ends on its own source, away from the notch.
    desktop.warpTo(200, 500);
    desktop.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QDeadlineTimer noticed(20000);
    while (count(app.log(), "proactively expanding") == 0 && !noticed.hasExpired()) {
        desktop.moveBy(3, 3, 2);
        QTest::qWait(50);
    }
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kExpanded0, kCollapsed1}), 20000);
    desktop.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QVERIFY2(waitForCount(app, "global mouse up — drag ended outside notch, resetting drop state", 1),
             app.log().constData());
    QVERIFY2(waitForCount(app, "collapse → 200.000000×36.000000", 1), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);

    // An ordinary drag on the desktop, then a text drag: neither opens anything.
    desktop.warpTo(1000, 700);
    desktop.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    desktop.moveBy(60, 40, 10);
    desktop.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    desktop.warpTo(500, 500);
    desktop.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QDeadlineTimer read(20000);
    while (count(app.log(), "drag data read: 0 file(s)") == 0 && !read.hasExpired()) {
        desktop.moveBy(3, 3, 2);
        QTest::qWait(50);
    }
    QVERIFY2(count(app.log(), "drag data read: 0 file(s)") == 1, app.log().constData());
    desktop.moveBy(20, 20, 5);
    desktop.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QCOMPARE(count(app.log(), "proactively expanding"), 1);
    QCOMPARE(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}));

    files.terminate();
    text.terminate();
    files.waitForFinished(3000);
    text.waitForFinished(3000);
    stopCleanly(app);
}

void TestOverlayE2E::screenChangeNoticeOnTheRebuiltStrips()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    desktop.warpTo(756, 500);
    BrimletProcess app(withNoticeLog(desktop.display.environment()));
    QVERIFY(start(app));
    QVERIFY2(waitForCount(app, "NotchWindowController created for screen", 2), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);
    ScreenProbe probe;
    QVERIFY(probe.start(desktop, {kCollapsed0, kCollapsed1}));
    // The first windows have nothing to say.
    QCOMPARE(probe.waitFor(0, true, 600), -1);

    QVERIFY(desktop.display.unplugMonitor(1));
    QVERIFY2(waitForCount(app, "NotchWindowController created for screen", 3), app.log().constData());
    const int shown = probe.waitFor(0, true, 5000);
    QVERIFY2(shown >= 0, app.log().constData());
    QVERIFY(waitForCount(app, "notice: Monitor disconnected", 1, 3000));
    QCOMPARE(desktop.overlays(), QList<QRect>{kCollapsed0});
    // Three seconds, then it fades.
    const int gone = probe.waitFor(0, false, 6000);
    QVERIFY2(gone - shown >= 2700 && gone - shown <= 4000, qPrintable(QString::number(gone - shown)));

    // Plugged in again: both new strips say so.
    QVERIFY(desktop.display.setMonitor(1, 1920, 1080, 1512, 0));
    QVERIFY2(waitForCount(app, "notice: Monitor connected", 2), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);
    QVERIFY(probe.waitFor(0, true, 5000) >= 0);
    QVERIFY(probe.waitFor(1, true, 5000) >= 0);
    stopCleanly(app);
}

void TestOverlayE2E::dropResultSeenAfterLeaving()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("notes.txt"), "hello\n");
    QVERIFY(QFile::exists(file));
    desktop.warpTo(200, 500);
    BrimletProcess app(withNoticeLog(desktop.display.environment()));
    QVERIFY2(startOnBothScreens(app, desktop), app.log().constData());
    QProcess source;
    QVERIFY(startSource(source, desktop, 100, 400, {file}));
    // The strip, and the part of the band that the strip does not cover.
    ScreenProbe probe;
    QVERIFY(probe.start(desktop, {kCollapsed0, QRect(kBand0.x(), kBand0.y(), 250, kBand0.height())}));

    dragToZipTile(desktop, app);
    if (QTest::currentTestFailed())
        return;
    // Away at once, before the result lands.
    desktop.moveBy(0, 400, 4);
    QVERIFY2(waitForCount(app, "zip → Zipped to ", 1), app.log().constData());
    QVERIFY2(waitForCount(app, "collapse → 200.000000×36.000000", 1), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 5000);
    // The strip that came back still shows the result; the panel is gone.
    probe.take();
    bool seen = false;
    QDeadlineTimer deadline(1000);
    while (!seen && !deadline.hasExpired()) {
        QTest::qWait(60);
        for (const QList<int> &s : probe.take())
            seen = seen || (s.value(1) > 8 && s.value(2) == 0);
    }
    QVERIFY2(seen, app.log().constData());
    QVERIFY(probe.waitFor(0, false, 4000) >= 0);

    source.terminate();
    source.waitForFinished(3000);
    stopCleanly(app);
}

void TestOverlayE2E::stripVolumeButtonCanBeClicked()
{
    Desktop desktop;
    QVERIFY(desktop.setUp());
    desktop.warpTo(656 + 182, 400);
    BrimletProcess app(desktop.display.environment());
    {
        // An event under way gives the strip a slide, and with it the button.
        const QString folder = app.homePath() + QStringLiteral("/data/brimlet/calendars/work");
        QVERIFY(QDir().mkpath(folder));
        QFile ics(folder + QStringLiteral("/standup.ics"));
        QVERIFY(ics.open(QIODevice::WriteOnly));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QString fmt = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");
        ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brimlet tests//EN\r\nBEGIN:VEVENT\r\n"
                  "UID:standup@brimlet.test\r\nDTSTAMP:"
                  + now.toString(fmt).toLatin1() + "\r\nDTSTART:" + now.addSecs(-600).toString(fmt).toLatin1()
                  + "\r\nDTEND:" + now.addSecs(3000).toString(fmt).toLatin1()
                  + "\r\nSUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    QVERIFY(start(app));
    QVERIFY2(waitForCount(app, "NotchWindowController created for screen", 2), app.log().constData());
    QTRY_COMPARE_WITH_TIMEOUT(desktop.overlays(), (QList<QRect>{kCollapsed0, kCollapsed1}), 20000);
    ScreenProbe probe;
    QVERIFY(probe.start(desktop, {QRect(656 + 28, 4, 100, 28)}));
    QVERIFY2(probe.waitFor(0, true, 10000) >= 0, app.log().constData()); // the slide's title

    // Up into the button's column from below: the panel stays shut.
    desktop.moveBy(0, -382, 10);
    QTest::qWait(600);
    QCOMPARE(count(app.log(), "expand → "), 0);
    desktop.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // Volume mode: the whole strip is the slider, which the pointer may cross.
    desktop.moveBy(-90, 0, 9);
    QTest::qWait(600);
    QCOMPARE(count(app.log(), "expand → "), 0);
    // Leaving ends it; the next hover opens the panel as before.
    desktop.moveBy(0, 300, 5);
    QTest::qWait(300);
    desktop.moveBy(0, -300, 5);
    QVERIFY2(waitForCount(app, "expand → 800.000000×110.000000", 1), app.log().constData());
    stopCleanly(app);
}

QTEST_GUILESS_MAIN(TestOverlayE2E)
#include "tst_overlay_e2e.moc"
