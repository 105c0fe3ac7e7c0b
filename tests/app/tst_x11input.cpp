// The X11 global input hub and drag watcher against a real X server: raw
// pointer events with positions, button state and mapping, and the drag
// watcher's count and files for file and text drags.
#include "VirtualDisplay.h"
#include "X11DragWatcher.h"
#include "X11EventConnection.h"
#include "X11GlobalInputHub.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One delivered hub event with its pointer position, kept so tests can search for it after the
// fact.
struct Seen {
    GlobalInputHub::Event event;
    QPointF pos;
};
} // namespace

class TestX11Input : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rawEventsCarryPositionAndButtons();
    void leftHandedMappingStillGivesLeftUp();
    void dragWatcherCountsDragsAndReadsFiles();

private:
    void xdotool(const QStringList &args) { m_display->run(QStringLiteral("xdotool"), args); }
    // A negative x in pos means any position, which is the default. So seen(LeftUp) matches a
    // release anywhere, while seen(Moved, (110, 105)) needs that exact point.
    bool seen(GlobalInputHub::Event event, const QPointF &pos = QPointF(-1, -1)) const
    {
        for (const Seen &s : m_seen) {
            if (s.event == event && (pos.x() < 0 || s.pos == pos))
                return true;
        }
        return false;
    }
    bool startSource(QProcess &source, const QStringList &args);

    // Declared in order of dependency: the watcher holds a raw pointer to the hub, and both share
    // the connection.
    std::unique_ptr<VirtualDisplay> m_display;
    std::shared_ptr<X11EventConnection> m_connection;
    std::unique_ptr<X11GlobalInputHub> m_hub;
    std::unique_ptr<X11DragWatcher> m_watcher;
    QList<Seen> m_seen;
};

void TestX11Input::initTestCase()
{
    m_display = std::make_unique<VirtualDisplay>(VirtualDisplay::Kind::Xvfb, 1024, 768);
    QVERIFY(m_display->isRunning());
    // The connection is constructed without a display name, so DISPLAY has to point at the virtual
    // server before that happens.
    qputenv("DISPLAY", m_display->display().toLocal8Bit());
    m_connection = std::make_shared<X11EventConnection>();
    QVERIFY(m_connection->isValid());
    m_hub = std::make_unique<X11GlobalInputHub>(m_connection);
    QVERIFY(m_hub->isActive());
    m_watcher = std::make_unique<X11DragWatcher>(m_connection, m_hub.get());
    // The callback writes to m_seen, which is declared after m_hub and so would be destroyed
    // before it; cleanupTestCase() drops the hub while the list still exists.
    m_hub->add(this,
               GlobalInputHub::Moved | GlobalInputHub::LeftDragged | GlobalInputHub::RightDragged
                   | GlobalInputHub::OtherDragged | GlobalInputHub::LeftUp,
               [this](GlobalInputHub::Event e, const QPointF &pos) {
                   m_seen.append({e, pos});
               });
}

void TestX11Input::cleanupTestCase()
{
    // Reverse order of creation: the watcher before the hub it points to, and the server last,
    // once its clients are gone.
    m_watcher.reset();
    m_hub.reset();
    m_connection.reset();
    m_display.reset();
}

void TestX11Input::rawEventsCarryPositionAndButtons()
{
    m_seen.clear();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("100")});
    // A warp makes no raw motion; a relative move does.
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("10"), QStringLiteral("5")});
    // From the warp to (100, 100), the relative move of (10, 5) gives (110, 105). Each later
    // position builds on this one, so adding or dropping a move shifts all the expected points
    // below.
    QTRY_VERIFY(seen(GlobalInputHub::Moved, QPointF(110, 105)));

    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("0")});
    QTRY_VERIFY(seen(GlobalInputHub::LeftDragged, QPointF(115, 105)));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY(seen(GlobalInputHub::LeftUp));

    // Forgets the LeftUp just seen, which would otherwise make the last check of this test fail.
    m_seen.clear();
    xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("0")});
    QTRY_VERIFY(seen(GlobalInputHub::RightDragged, QPointF(120, 105)));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("0")});
    // With button 3 released, motion counts as Moved again. Waiting for this later event also
    // gives a wrong LeftUp time to arrive before its absence is checked.
    QTRY_VERIFY(seen(GlobalInputHub::Moved, QPointF(125, 105)));
    QVERIFY(!seen(GlobalInputHub::LeftUp));
}

void TestX11Input::leftHandedMappingStillGivesLeftUp()
{
    bool ok = false;
    // Swaps the outer buttons, so physical button 3 now acts as the left one. The presses below
    // therefore use 3 and expect left events.
    m_display->run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}, &ok);
    if (!ok)
        QSKIP("xmodmap could not swap the buttons");
    QTest::qWait(200);
    m_seen.clear();
    xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("5"), QStringLiteral("0")});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
    // The result is kept in a variable because QVERIFY returns from the function on failure, which
    // would leave the buttons swapped for the tests that follow.
    const bool leftUp = QTest::qWaitFor([this] { return seen(GlobalInputHub::LeftUp); }, 5000);
    m_display->run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("pointer = 1 2 3")});
    QVERIFY(leftUp);
    QVERIFY(seen(GlobalInputHub::LeftDragged));
}

// Starts the drag source on the virtual display and waits until it has printed "ready". Gives
// false if it does not start, exits early or stays silent for 20 seconds; the caller wraps this in
// QVERIFY, since a failed check in here would only leave the helper.
bool TestX11Input::startSource(QProcess &source, const QStringList &args)
{
    source.setProcessEnvironment(m_display->environment());
    source.start(QStringLiteral(BRIMLET_DRAG_SOURCE), args);
    if (!source.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(20000);
    QByteArray out;
    while (!out.contains("ready") && !deadline.hasExpired() && source.state() == QProcess::Running) {
        // Short waits alternate with event processing so the hub and watcher keep running
        // meanwhile. Output is accumulated because "ready" may arrive in pieces.
        source.waitForReadyRead(50);
        QCoreApplication::processEvents();
        out += source.readAllStandardOutput();
    }
    return out.contains("ready");
}

void TestX11Input::dragWatcherCountsDragsAndReadsFiles()
{
    QTemporaryDir dir;
    // The space in the name checks that the path survives the encoding of a file URL, where it
    // becomes %20.
    const QString file = dir.filePath(QStringLiteral("a b.txt"));
    QProcess files;
    QVERIFY(startSource(files, {QStringLiteral("300"), QStringLiteral("300"), file}));
    QProcess text;
    QVERIFY(
        startSource(text,
                    {QStringLiteral("600"), QStringLiteral("300"), QStringLiteral("--text"), QStringLiteral("hello")}));
    // Later counts are relative to this value, so drags seen earlier do not matter.
    const quint64 start = m_watcher->dragSerial();

    // Presses at (x, y) and moves 3 pixels at a time until the watcher's serial reaches until. On
    // a timeout the button is still released, and the comparison after the call reports the
    // failure.
    auto drag = [this](QProcess &source, int x, int y, quint64 until) {
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QDeadlineTimer deadline(20000);
        while (m_watcher->dragSerial() < until && !deadline.hasExpired()) {
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("3"), QStringLiteral("3")});
            QTest::qWait(50);
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        // The source holds the pointer until its drag is over; a loaded
        // machine can take a while to get there.
        QByteArray out;
        QDeadlineTimer ended(20000);
        while (!out.contains("drag ended") && !ended.hasExpired() && source.state() == QProcess::Running) {
            QTest::qWait(20);
            out += source.readAllStandardOutput();
        }
    };
    drag(files, 400, 400, start + 1);
    // Exactly one more, however many moves the drag took.
    QCOMPARE(m_watcher->dragSerial(), start + 1);
    QCOMPARE(m_watcher->fileUrls(), QList<QUrl>{QUrl::fromLocalFile(file)});

    drag(text, 700, 400, start + 2);
    QCOMPARE(m_watcher->dragSerial(), start + 2);
    // A text drag must also clear the URLs left by the file drag before it.
    QVERIFY(m_watcher->fileUrls().isEmpty());

    // Pressing and moving without a drag source changes nothing.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("700")});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("30"), QStringLiteral("0")});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // count time to appear.
    QTest::qWait(300);
    QCOMPARE(m_watcher->dragSerial(), start + 2);

    // Both are asked to quit before either is waited for, so they shut down side by side.
    files.terminate();
    text.terminate();
    files.waitForFinished(3000);
    text.waitForFinished(3000);
}

QTEST_MAIN(TestX11Input)
#include "tst_x11input.moc"
