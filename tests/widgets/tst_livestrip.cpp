/*
 * Checks the live strip at two levels. The functions in LiveSlides are called directly with plain
 * values, mostly from tables of rows, while LiveStripModel is attached to the objects of a
 * Services value and watched from outside. The model tests follow one path: a service changes, the
 * model rebuilds its slides, the rotation index is fitted to the new count, and the rotation clock
 * starts or stops. Turns are mostly made by calling onRotationTick by hand, so just the test of
 * the clock itself has to wait for real time.
 */
#include "LiveSlide.h"
#include "LiveStripModel.h"
#include "WidgetTestSupport.h"

#include "Symbols.h"

#include <QElapsedTimer>

// QtTest carries table values through QVariant, so the LiveSlide column in presentation_data and
// its QFETCH need this. It stands at global scope, outside the namespace below, as the macro
// requires.
Q_DECLARE_METATYPE(LiveSlide)

namespace {
// The id doubles as the name, so a test can tell devices apart by id alone. An empty level means
// that no reading exists, which is a different case from a reading of 0.
BTDevice device(const QString &id, std::optional<int> level, BTDeviceType type = BTDeviceType::generic)
{
    BTDevice d;
    d.id = id;
    d.name = id;
    d.batteryLevel = level;
    d.deviceType = type;
    return d;
}

// Lists the kinds in slide order, so one comparison checks the number of slides, which they are
// and how they are placed.
QStringList kinds(const LiveStripModel &m)
{
    QStringList out;
    for (const SlideLook &s : m.slides().values())
        out << s.kind;
    return out;
}
} // namespace

class TestLiveStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs a function with the one of the same name ending in _data and runs it once per
    // row. The names have to stay in step.
    void batteryOrder_data();
    void batteryOrder();
    void deviceSymbols();
    void clampAndCurrentIndex_data();
    void clampAndCurrentIndex();
    void buildsSlidesInOrder();
    void presentation_data();
    void presentation();

    void noSourcesNoSlides();
    void allFourRotate();
    void shrinkingClampsTheIndex();
    void lowestBatteryDevice();
    void calendarCountdownFollowsTheClock();
    void volumeModeKeepsRotating();
    void rotationClockTurnsTheSlides();
    void servicesMayGoAway();
};

void TestLiveStrip::batteryOrder_data()
{
    QTest::addColumn<QList<BTDevice>>("devices");
    QTest::addColumn<QStringList>("order");
    // The missing level counts as 100, so the keys are 100, 45 and 12 and the order turns fully
    // round to c, b, a.
    QTest::newRow("lowest first") << QList<BTDevice>{device(QStringLiteral("a"), {}), device(QStringLiteral("b"), 45),
                                                     device(QStringLiteral("c"), 12)}
                                  << QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    // A missing level and a real 100 tie, so the input order must decide. This row and the next
    // hold the same two devices in opposite order; a sort that put either case first would fail
    // one of them.
    QTest::newRow("absent ranks as full, stable")
        << QList<BTDevice>{device(QStringLiteral("a"), {}), device(QStringLiteral("b"), 100)}
        << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("full first stays first")
        << QList<BTDevice>{device(QStringLiteral("b"), 100), device(QStringLiteral("a"), {})}
        << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    // z moves to the front with 10, while x and y tie at 50 and must keep their places. An
    // unstable sort could swap them.
    QTest::newRow("equal keys keep order")
        << QList<BTDevice>{device(QStringLiteral("x"), 50), device(QStringLiteral("y"), 50),
                           device(QStringLiteral("z"), 10)}
        << QStringList{QStringLiteral("z"), QStringLiteral("x"), QStringLiteral("y")};
    QTest::newRow("empty") << QList<BTDevice>{} << QStringList{};
}

void TestLiveStrip::batteryOrder()
{
    QFETCH(QList<BTDevice>, devices);
    QFETCH(QStringList, order);
    // Taken before the call, so that a sort done in place would show up as a difference at the
    // end.
    const QList<BTDevice> before = devices;
    QStringList ids;
    for (const BTDevice &d : LiveSlides::sortedByBattery(devices))
        ids << d.id;
    QCOMPARE(ids, order);
    QCOMPARE(devices, before); // the service's list is left alone
}

void TestLiveStrip::deviceSymbols()
{
    // Two things are checked for each type: that it maps to this name, and that Symbols knows the
    // name. Without the second check a misspelt name could agree here and still have no symbol
    // behind it. A new device type needs a row of its own.
    const QList<std::pair<BTDeviceType, const char *>> table = {
        {BTDeviceType::airpods, "airpodspro"},       {BTDeviceType::headphones, "headphones"},
        {BTDeviceType::mouse, "computermouse.fill"}, {BTDeviceType::keyboard, "keyboard.fill"},
        {BTDeviceType::trackpad, "trackpad.fill"},   {BTDeviceType::controller, "gamecontroller.fill"},
        {BTDeviceType::generic, "wave.3.right"},
    };
    for (const auto &[type, name] : table) {
        QCOMPARE(LiveSlides::symbol(type), QString::fromLatin1(name));
        QVERIFY2(Symbols::has(QString::fromLatin1(name)), name);
    }
    QCOMPARE(LiveSlides::phaseLabel(0), QStringLiteral("WORK"));
    QCOMPARE(LiveSlides::phaseLabel(1), QStringLiteral("BREAK"));
    QCOMPARE(LiveSlides::phaseLabel(2), QStringLiteral("LONG"));
}

// The two functions treat an index beyond the end differently. clampRotationIndex drops it to 0,
// while currentIndex wraps it round by the count. Both leave an index below the count as it is.
void TestLiveStrip::clampAndCurrentIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<int>("current");
    // The index of the last of four slides is one too far for three. The clamp goes to the first
    // slide, not to the new last one, and wrapping agrees because 3 modulo 3 is 0.
    QTest::newRow("3 of 4 becomes 3 slides") << 3 << 3 << 0 << 0;
    QTest::newRow("1 of 3 becomes 2 slides") << 1 << 2 << 1 << 1;
    // A count of 0 must give 0 from both functions; a plain modulo would divide by zero here.
    QTest::newRow("no slides") << 2 << 0 << 0 << 0;
    QTest::newRow("index at count") << 2 << 2 << 0 << 0;
    // The row that separates the two: 5 is out of range for 4 slides, so the clamp gives 0, but 5
    // modulo 4 is 1.
    QTest::newRow("before the clamp") << 5 << 4 << 0 << 1;
}

void TestLiveStrip::clampAndCurrentIndex()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, clamped);
    QFETCH(int, current);
    QCOMPARE(LiveSlides::clampRotationIndex(index, count), clamped);
    QCOMPARE(LiveSlides::currentIndex(index, count), current);
}

void TestLiveStrip::buildsSlidesInOrder()
{
    // Sources left at their defaults add no slide, so the fields set below are what brings each
    // slide in.
    LiveSources s;
    QVERIFY(LiveSlides::build(s).isEmpty());

    s.mediaTitle = QStringLiteral("Song");
    s.mediaPlaying = false; // a paused track keeps its slide
    QCOMPARE(LiveSlides::build(s), (QList<LiveSlide>{LiveSlide::media(QStringLiteral("Song"), QString(), false)}));

    const QColor breakColor = QColor::fromRgbF(0.3f, 0.9f, 0.5f);
    s.pomodoroRunning = true;
    s.pomodoroPhase = 2;
    s.pomodoroTime = QStringLiteral("14:59");
    s.pomodoroColor = breakColor;
    s.event = std::make_pair(QStringLiteral("Standup"), QStringLiteral("In 5m"));
    // The device with the lower level stands second on purpose. One Bluetooth slide is expected,
    // for Pods at 12, so taking the first of the list would wrongly give Mouse at 80.
    s.devices = {device(QStringLiteral("Mouse"), 80, BTDeviceType::mouse),
                 device(QStringLiteral("Pods"), 12, BTDeviceType::airpods)};
    const QList<LiveSlide> slides = LiveSlides::build(s);
    // The order is fixed: media, pomodoro, calendar, Bluetooth. Phase 2 has become LONG and the
    // airpods type has become its symbol name, so build must pass through phaseLabel's and
    // symbol's mappings.
    QCOMPARE(slides,
             (QList<LiveSlide>{LiveSlide::media(QStringLiteral("Song"), QString(), false),
                               LiveSlide::pomodoro(QStringLiteral("14:59"), QStringLiteral("LONG"), breakColor),
                               LiveSlide::calendar(QStringLiteral("Standup"), QStringLiteral("In 5m")),
                               LiveSlide::bluetooth(QStringLiteral("Pods"), 12, QStringLiteral("airpodspro"))}));
    // Equality takes every field, the battery's absence included.
    QVERIFY(LiveSlide::bluetooth(QStringLiteral("P"), {}, QStringLiteral("x"))
            != LiveSlide::bluetooth(QStringLiteral("P"), 0, QStringLiteral("x")));
    // The media slide is still first, so the pomodoro slide sits at index 1.
    s.pomodoroPhase = 1;
    QCOMPARE(LiveSlides::build(s).at(1).phaseLabel, QStringLiteral("BREAK"));
}

void TestLiveStrip::presentation_data()
{
    // The expected colours differ from their base in alpha alone: setAlphaF keeps red, green and
    // blue. The comparison is between whole colours, so a wrong opacity fails as surely as a wrong
    // hue.
    const QColor red = QColor::fromRgbF(1.0f, 0.231f, 0.188f);
    const QColor white40 = QColor::fromRgbF(1, 1, 1, 0.4f);
    const QColor work = QColor::fromRgbF(1.0f, 0.38f, 0.28f);
    QColor work85 = work;
    work85.setAlphaF(0.85f);
    QColor red85 = red;
    red85.setAlphaF(0.85f);
    QColor red80 = red;
    red80.setAlphaF(0.8f);

    QTest::addColumn<LiveSlide>("slide");
    // This flag is handed to presentation as its second argument and is separate from the phase
    // label inside the slide. The break row is the one that passes false.
    QTest::addColumn<bool>("work");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("iconColor");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QColor>("secondColor");
    QTest::addColumn<bool>("row");
    QTest::newRow("playing") << LiveSlide::media(QStringLiteral("S"), QStringLiteral("A"), true) << true
                             << QStringLiteral("music.note") << white40 << QStringLiteral("A") << white40 << false;
    QTest::newRow("paused, no artist") << LiveSlide::media(QStringLiteral("S"), QString(), false) << true
                                       << QStringLiteral("play.slash") << white40 << QString() << white40 << false;
    QTest::newRow("work") << LiveSlide::pomodoro(QStringLiteral("24:59"), QStringLiteral("WORK"), work) << true
                          << QStringLiteral("timer") << work85 << QStringLiteral("WORK") << white40 << true;
    // Same colour as the work row, so the flag must change the icon but not the tint.
    QTest::newRow("break") << LiveSlide::pomodoro(QStringLiteral("04:59"), QStringLiteral("BREAK"), work) << false
                           << QStringLiteral("cup.and.saucer.fill") << work85 << QStringLiteral("BREAK") << white40
                           << true;
    QTest::newRow("calendar") << LiveSlide::calendar(QStringLiteral("T"), QStringLiteral("In 5m")) << true
                              << QStringLiteral("calendar") << QColor::fromRgbF(0.4f, 0.7f, 1.0f, 0.8f)
                              << QStringLiteral("In 5m") << white40 << false;
    // The limit for a low battery lies between this row and the next: 19 is drawn in red, with
    // alpha 0.85 on the icon and 0.8 on the text, and 20 is already plain white at 0.4.
    QTest::newRow("battery 19") << LiveSlide::bluetooth(QStringLiteral("M"), 19, QStringLiteral("mouse")) << true
                                << QStringLiteral("mouse") << red85 << QStringLiteral("19%") << red80 << true;
    QTest::newRow("battery 20") << LiveSlide::bluetooth(QStringLiteral("M"), 20, QStringLiteral("mouse")) << true
                                << QStringLiteral("mouse") << white40 << QStringLiteral("20%") << white40 << true;
    // No level gives an empty second text and the normal colours. Reading the absence as 0 would
    // give a red 0% instead.
    QTest::newRow("no level") << LiveSlide::bluetooth(QStringLiteral("M"), {}, QStringLiteral("mouse")) << true
                              << QStringLiteral("mouse") << white40 << QString() << white40 << true;
}

void TestLiveStrip::presentation()
{
    QFETCH(LiveSlide, slide);
    QFETCH(bool, work);
    QFETCH(QString, icon);
    QFETCH(QColor, iconColor);
    QFETCH(QString, second);
    QFETCH(QColor, secondColor);
    QFETCH(bool, row);
    const SlideLook p = LiveSlides::presentation(slide, work);
    QCOMPARE(p.icon, icon);
    QCOMPARE(p.iconColor, iconColor);
    QCOMPARE(p.second, second);
    QCOMPARE(p.secondColor, secondColor);
    QCOMPARE(p.row, row);
    // The first text follows from the kind, so it needs no columns. A pomodoro shows its time in
    // the monospaced style and in the slide's own colour; the other kinds use opaque white.
    const bool isTime = slide.kind == LiveSlide::Kind::pomodoro;
    QCOMPARE(p.firstMono, isTime);
    QCOMPARE(p.firstColor, isTime ? slide.color : QColor::fromRgbF(1, 1, 1));
}

void TestLiveStrip::noSourcesNoSlides()
{
    // Declared before the model, so it is destroyed after it and the pointers handed over below
    // stay valid for the model's whole life.
    Services s;
    LiveStripModel m;
    m.setMediaService(s.media.get());
    m.setPomodoroService(&s.pomodoro);
    m.setCalendarService(&s.calendar);
    m.setBluetoothService(&s.bluetooth);
    QCOMPARE(m.slideCount(), 0);
    QCOMPARE(m.currentIndex(), 0);
    QCOMPARE(m.dotCount(), 0);
    // Turning with no slides must leave the index at 0, even when repeated.
    m.onRotationTick();
    m.onRotationTick();
    QCOMPARE(m.rotationIndex(), 0);
    QCOMPARE(m.rotationTimer().interval(), 5000);
    // Nothing to turn: the clock does not run.
    QVERIFY(!m.rotationTimer().isActive());

    // A title alone: one slide, no dots, no rotation.
    s.play(QStringLiteral("Song"));
    QCOMPARE(kinds(m), QStringList{QStringLiteral("media")});
    // Dots appear from two slides on; a single slide gives 0, not 1.
    QCOMPARE(m.dotCount(), 0);
    m.onRotationTick();
    QCOMPARE(m.rotationIndex(), 0);
    QVERIFY(!m.rotationTimer().isActive());

    // A second slide starts it; back to one stops it.
    s.pomodoro.start();
    QCOMPARE(m.slideCount(), 2);
    QVERIFY(m.rotationTimer().isActive());
    // Pausing removes the pomodoro slide, unlike a paused track, which keeps its own.
    s.pomodoro.pause();
    QCOMPARE(m.slideCount(), 1);
    QVERIFY(!m.rotationTimer().isActive());
}

void TestLiveStrip::allFourRotate()
{
    Services s;
    // The services are filled before the model exists, so the setters must read the present state
    // and not just wait for the next change.
    s.play(QStringLiteral("Song"));
    s.pomodoro.start();
    s.addEvent(QStringLiteral("Standup"), 25);
    s.setDevices({btDevice(QStringLiteral("k"), QStringLiteral("Keys"), 50)});

    LiveStripModel m;
    // The countdown is reckoned from this clock, so the event added with 25 reads exactly "In 25m"
    // below.
    m.setClock(&s.clock);
    m.setMediaService(s.media.get());
    m.setPomodoroService(&s.pomodoro);
    m.setCalendarService(&s.calendar);
    m.setBluetoothService(&s.bluetooth);
    QCOMPARE(kinds(m),
             (QStringList{QStringLiteral("media"), QStringLiteral("pomodoro"), QStringLiteral("calendar"),
                          QStringLiteral("bluetooth")}));
    QCOMPARE(m.dotCount(), 4);
    const QVariantMap calendar = m.slides().get(2);
    QCOMPARE(calendar.value(QStringLiteral("first")).toString(), QStringLiteral("Standup"));
    QCOMPARE(calendar.value(QStringLiteral("second")).toString(), QStringLiteral("In 25m"));
    QCOMPARE(m.slides().get(1).value(QStringLiteral("first")).toString(), QStringLiteral("25:00"));

    // Created after the setup, so it counts the turns alone.
    QSignalSpy current(&m, &LiveStripModel::currentIndexChanged);
    QList<int> shown{m.currentIndex()};
    for (int i = 0; i < 4; ++i) {
        m.onRotationTick();
        shown << m.currentIndex();
    }
    // Four turns over four slides pass through 1, 2 and 3 and wrap to 0. That last step counts as
    // a change too, hence four signals.
    QCOMPARE(shown, (QList<int>{0, 1, 2, 3, 0}));
    QCOMPARE(current.size(), 4);

    // At the last slide, the pomodoro stops: three slides, back to the first.
    for (int i = 0; i < 3; ++i)
        m.onRotationTick();
    // Seven turns have been made by now, yet the index is 3: the stored value wraps as well, not
    // just the one shown.
    QCOMPARE(m.rotationIndex(), 3);
    s.pomodoro.pause();
    QCOMPARE(m.slideCount(), 3);
    // Index 3 is out of range for three slides. Checking rotationIndex as well as currentIndex
    // matters, since 3 modulo 3 would show the first slide even if the stored index had not been
    // reset.
    QCOMPARE(m.rotationIndex(), 0);
    QCOMPARE(m.currentIndex(), 0);
}

void TestLiveStrip::shrinkingClampsTheIndex()
{
    Services s;
    s.play(QStringLiteral("Song"));
    s.pomodoro.start();
    s.setDevices({btDevice(QStringLiteral("k"), QStringLiteral("Keys"), 50)});
    LiveStripModel m;
    m.setMediaService(s.media.get());
    m.setPomodoroService(&s.pomodoro);
    m.setBluetoothService(&s.bluetooth);
    QCOMPARE(m.slideCount(), 3);
    m.onRotationTick();
    QCOMPARE(m.rotationIndex(), 1);
    // The Bluetooth slide is last, so dropping it leaves index 1 in range for two slides and the
    // strip must stay on the pomodoro instead of jumping to the start.
    s.setDevices({});
    QCOMPARE(m.slideCount(), 2);
    QCOMPARE(m.rotationIndex(), 1);
    QCOMPARE(kinds(m).at(m.currentIndex()), QStringLiteral("pomodoro"));
    // The pomodoro's every tick redraws, but equal slides announce nothing.
    QSignalSpy slides(&m, &LiveStripModel::slidesChanged);
    // The provider answers when told to, here with the same song, so the rebuilt slides equal the
    // old ones.
    s.media->refresh();
    s.provider->answerAll(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 1.0));
    QCOMPARE(slides.size(), 0);
    // One tick takes 25:00 to 24:59. The slide's text differs, so exactly one signal is due.
    s.pomodoro.tick();
    QCOMPARE(slides.size(), 1);
    QCOMPARE(m.slides().get(1).value(QStringLiteral("first")).toString(), QStringLiteral("24:59"));
}

void TestLiveStrip::lowestBatteryDevice()
{
    Services s;
    LiveStripModel m;
    m.setBluetoothService(&s.bluetooth);
    s.setDevices({btDevice(QStringLiteral("a"), QStringLiteral("Speaker"), {}),
                  btDevice(QStringLiteral("b"), QStringLiteral("Keyboard"), 45),
                  btDevice(QStringLiteral("c"), QStringLiteral("Mouse"), 12)});
    // Three devices share one slide. Speaker has no level and ranks as 100, so 12 wins over 45 and
    // 100.
    QCOMPARE(m.slideCount(), 1);
    const QVariantMap slide = m.slides().get(0);
    QCOMPARE(slide.value(QStringLiteral("first")).toString(), QStringLiteral("Mouse"));
    QCOMPARE(slide.value(QStringLiteral("second")).toString(), QStringLiteral("12%"));
    QCOMPARE(slide.value(QStringLiteral("icon")).toString(), QStringLiteral("computermouse.fill"));
}

void TestLiveStrip::calendarCountdownFollowsTheClock()
{
    Services s;
    s.addEvent(QStringLiteral("Review"), 10);
    LiveStripModel m;
    m.setClock(&s.clock);
    m.setCalendarService(&s.calendar);
    // Moving the clock does not by itself redraw the slides in this test; the monitor's sample
    // gives the model its occasion to do so.
    m.setSystemMonitor(s.monitor.get());
    QCOMPARE(m.slides().get(0).value(QStringLiteral("second")).toString(), QStringLiteral("In 10m"));
    // The monitor's next sample redraws the strip with the time moved on.
    s.clock.advanceMs(5 * 60 * 1000);
    s.monitor->sample();
    QCOMPARE(m.slides().get(0).value(QStringLiteral("second")).toString(), QStringLiteral("In 5m"));
}

void TestLiveStrip::volumeModeKeepsRotating()
{
    Services s;
    s.play(QStringLiteral("Song"));
    s.pomodoro.start();
    LiveStripModel m;
    m.setMediaService(s.media.get());
    m.setPomodoroService(&s.pomodoro);
    QVERIFY(!m.showVolume());
    m.toggleVolume();
    QVERIFY(m.showVolume());
    // The index must move on while the volume is shown, so that the slides are not held up behind
    // it.
    m.onRotationTick();
    QCOMPARE(m.currentIndex(), 1);
    m.toggleVolume();
    QVERIFY(!m.showVolume());
}

void TestLiveStrip::rotationClockTurnsTheSlides()
{
    Services s;
    s.play(QStringLiteral("Song"));
    s.pomodoro.start();
    LiveStripModel m;
    m.setMediaService(s.media.get());
    m.setPomodoroService(&s.pomodoro);
    // Set when two slides are already there and the clock is running, so the new interval has to
    // reach a running timer. Waiting for 1 and then 0 proves repeated turns, not a single shot.
    m.setRotationIntervalMs(40);
    QTRY_COMPARE_WITH_TIMEOUT(m.currentIndex(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(m.currentIndex(), 0, 2000);
}

void TestLiveStrip::servicesMayGoAway()
{
    // Lives outside the inner block on purpose: here the model outlasts its services, the reverse
    // of the other tests.
    LiveStripModel m;
    {
        Services s;
        s.play(QStringLiteral("Song"));
        m.setMediaService(s.media.get());
        QCOMPARE(m.slideCount(), 1);
    }
    // The macro runs the event loop while it waits, so the slide may go at once or on a later
    // turn.
    QTRY_COMPARE(m.slideCount(), 0);
    // The getter must report null and not a pointer to the destroyed service. A turn and a second
    // reset to null must then be harmless.
    QCOMPARE(m.mediaService(), nullptr);
    m.onRotationTick();
    m.setMediaService(nullptr);
    QCOMPARE(m.slideCount(), 0);
}

// Creates a QCoreApplication, with no display needed. QColor values work without a GUI
// application.
QTEST_GUILESS_MAIN(TestLiveStrip)
#include "tst_livestrip.moc"
