/*
 * Loads the widget views and the collapsed strip from the QML resources into windows and checks
 * what they display. View wraps one window and finds items by object name; the tests hand it
 * services that run on test clocks, written /proc files, a fake volume control or a local HTTP
 * server. A test changes the source, makes the service or clock read it with a call such as
 * sample(), tick() or fire(), and then compares texts, colours and sizes. Results that arrive
 * through timers, threads or animations are polled with the QTRY macros. Services are declared
 * before the view that shows them and so outlive it. Snapshots are written for people to look at
 * and are not compared.
 */
#include "BoundedDownload.h"
#include "LiveStripModel.h"
#include "LoopbackHttpServer.h"
#include "SymbolGlyphs.h"
#include "Symbols.h"
#include "WeatherService.h"
#include "WidgetClock.h"
#include "WidgetRules.h"
#include "WidgetTestSupport.h"

#include <QFontDatabase>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

// A static QML plugin is linked in only when something refers to it. Without these imports the
// engine could not resolve the modules' types.
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)

namespace {
QString url(const char *file)
{
    return QStringLiteral("qrc:/Brimlet/Widgets/") + QString::fromLatin1(file);
}

// One view in a window of its own, black like the panel.
struct View {
    QQuickView view;
    QList<std::unique_ptr<QObject>> fakes;

    View(const char *file, const QVariantMap &properties, QSize size = QSize(160, 80))
    {
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::black);
        // Has to come before setSource(), which creates the root object with these values. The
        // bindings then see the service from their first evaluation on.
        view.setInitialProperties(properties);
        // Gives the root item exactly the size asked for; the tests that compare widths and
        // positions rely on it.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(QUrl(url(file)));
        view.show();
    }
    QString error() const { return view.errors().isEmpty() ? QString() : view.errors().first().toString(); }
    bool ok() const { return view.status() == QQuickView::Ready && view.rootObject(); }
    QQuickItem *root() const { return view.rootObject(); }
    // Searches the root's descendants, not the root itself, by object name and C++ type. Two
    // matches give null just like none, so a test cannot read an arbitrary one of them. Names that
    // occur several times go through visibleText() or findChildren().
    template<typename T = QQuickItem>
    T *find(const char *name) const
    {
        const auto all = root()->findChildren<T *>(QLatin1String(name));
        return all.size() == 1 ? all.first() : nullptr;
    }
    QString text(const char *name) const
    {
        // A missing item gives a text such as "<no timeText>", so the failed comparison names what
        // was not found.
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    // As 8-bit ARGB text: QML keeps colours in its own precision.
    QString color(const char *name) const
    {
        return find(name)->property("color").value<QColor>().name(QColor::HexArgb);
    }
    void click(const char *name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, name);
        // Aims at the item's centre in scene coordinates and sends a mouse event to the window.
        // The click thus takes the normal delivery path, and an item lying on top would receive it
        // instead.
        const QPointF centre(item->width() / 2, item->height() / 2);
        QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(centre).toPoint());
    }
    void snapshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(SNAPSHOT_DIR));
        view.grabWindow().save(QStringLiteral(SNAPSHOT_DIR "/") + name + QStringLiteral(".png"));
    }
};

// A /proc whose counters the test moves on between samples: per-processor
// ticks (busy, idle), memory, and the bytes of one wired interface.
struct MovingProc {
    ProcFixture proc;
    // Running totals, as in the real files. A test adds to them and calls write(); the service
    // works with the difference between two samples.
    quint64 busy = 0, idle = 0, sent = 0, received = 0;
    void write(quint64 memTotalKiB, quint64 memAvailableKiB)
    {
        // The first number after the name is user time and the fourth is idle time. The other
        // fields stay 0, so busy + idle is the whole time.
        proc.write("stat",
                   QByteArray("cpu0 ") + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle)
                       + " 0 0 0 0 0 0\n");
        proc.write("meminfo",
                   "MemTotal: " + QByteArray::number(memTotalKiB)
                       + " kB\nMemAvailable: " + QByteArray::number(memAvailableKiB) + " kB\n");
        // Two header lines come first, as in the real file. After the interface name the first
        // number is bytes received and the ninth is bytes sent.
        proc.write("net/dev",
                   "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n    eth0: "
                       + QByteArray::number(received) + " 0 0 0 0 0 0 0 " + QByteArray::number(sent)
                       + " 0 0 0 0 0 0 0\n");
    }
};

// Stores the pointer as a plain QObject * whatever the service's type, the form in which QML
// properties accept it.
QVariant obj(QObject *o)
{
    return QVariant::fromValue(o);
}

QString glyph(const char *symbol)
{
    return Symbols::glyph(QString::fromLatin1(symbol));
}

QString hex(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// The text of the one fully shown item of that name.
QString visibleText(QQuickItem *root, const char *name)
{
    QStringList shown;
    for (QQuickItem *item : root->findChildren<QQuickItem *>(QLatin1String(name))) {
        qreal opacity = 1;
        // An item's own opacity says nothing about its parents', and isVisible() ignores opacity.
        // The product up the chain shows whether a block is still fading.
        for (QQuickItem *i = item; i; i = i->parentItem())
            opacity *= i->opacity();
        // Laid out, too: an unpolished text has no size and draws nothing.
        if (item->isVisible() && opacity > 0.99 && item->width() > 0 && item->height() > 0)
            shown << item->property("text").toString();
    }
    // While two blocks are on screen the result joins both, such as "Song|Mouse". That matches no
    // expected text, so QTRY_COMPARE keeps waiting until one is left.
    return shown.size() == 1 ? shown.first() : shown.join(QLatin1Char('|'));
}
} // namespace

class TestWidgetViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void symbolsRenderAsOneGlyph_data();
    void symbolsRenderAsOneGlyph();
    void miniBarFill_data();
    void miniBarFill();
    void viewsLoadWithoutServices_data();
    void viewsLoadWithoutServices();
    void clock();
    void dayProgress();
    void volumeSteps();
    void network();
    void weather();
    void quote();
    void pomodoro();
    void systemMonitor();
    void systemMonitorOnRealService();

    void stripWithoutSlides();
    void stripSlidesAndRotation();
    void stripBluetoothLevels();
    void stripVolumeMode();
    void stripServicesSetAfterLoading();
};

void TestWidgetViews::initTestCase()
{
    // The views' dates are expected in English, such as "Tue, Mar 4", whatever the machine's
    // locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Has to be loaded before the views draw their symbols; a negative id means the font could not
    // be added.
    QVERIFY(QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0);
}

// Runs before every test function and data row. Qt Test forgets these patterns after each one, so
// setting them once in initTestCase() would not be enough.
void TestWidgetViews::init()
{
    // Binding loops, undefined properties and type errors in the views.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml:\\d+")));
    // Catches messages that carry no "file.qml:line" position and so slip past the first pattern.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("[Bb]inding loop|TypeError|ReferenceError")));
}

void TestWidgetViews::symbolsRenderAsOneGlyph_data()
{
    QTest::addColumn<QString>("symbol");
    // Gives each name a row of its own, so a failure tells which symbol did not render.
    for (const char *name : {"music.note",
                             "play.slash",
                             "timer",
                             "cup.and.saucer.fill",
                             "calendar",
                             "airpodspro",
                             "headphones",
                             "computermouse.fill",
                             "keyboard.fill",
                             "trackpad.fill",
                             "gamecontroller.fill",
                             "wave.3.right",
                             "speaker.fill",
                             "speaker.wave.1.fill",
                             "speaker.wave.2.fill",
                             "speaker.wave.3.fill",
                             "speaker.slash.fill",
                             "minus",
                             "plus",
                             "arrow.up",
                             "arrow.down",
                             "cloud",
                             "sun.max.fill",
                             "cloud.sun.fill",
                             "cloud.fill",
                             "cloud.fog.fill",
                             "cloud.bolt.rain.fill",
                             "cloud.drizzle.fill",
                             "cloud.rain.fill",
                             "cloud.snow.fill",
                             "arrow.counterclockwise",
                             "play.fill",
                             "pause.fill",
                             "forward.end.fill"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestWidgetViews::symbolsRenderAsOneGlyph()
{
    QFETCH(QString, symbol);
    QVERIFY(symbolRendersAsOneGlyph(symbol));
}

void TestWidgetViews::miniBarFill_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("width");
    QTest::newRow("negative") << -0.2 << 0.0;
    QTest::newRow("half") << 0.5 << 50.0;
    QTest::newRow("over") << 1.7 << 100.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 100.0;
}

void TestWidgetViews::miniBarFill()
{
    QFETCH(double, value);
    QFETCH(double, width);
    // In a window 100 wide the fill's width is the share in percent: 0.5 gives 50, 1.7 stops at
    // 100, and NaN fills the bar as it does in miniBarShare().
    View v("MiniBar.qml", {{QStringLiteral("value"), value}, {QStringLiteral("color"), QColor(Qt::green)}},
           QSize(100, 4));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.find("miniBarTrack")->width(), 100.0);
    QCOMPARE(v.find("miniBarFill")->width(), width);
    QCOMPARE(v.color("miniBarFill"), hex(QColor(Qt::green)));
}

void TestWidgetViews::viewsLoadWithoutServices_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file :
         {"ClockWidgetView.qml", "DayProgressWidgetView.qml", "VolumeWidgetView.qml", "NetworkWidgetView.qml",
          "WeatherWidgetView.qml", "QuoteWidgetView.qml", "PomodoroWidgetView.qml", "SystemMonitorWidgetView.qml",
          "CollapsedLiveStripView.qml", "VolumeInlineView.qml", "LiveNoticeView.qml"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestWidgetViews::viewsLoadWithoutServices()
{
    QFETCH(QString, file);
    // No properties are passed, so the services stay unset. A binding that reads from one without
    // checking logs a TypeError, which init() turns into a failure.
    View v(file.toLatin1().constData(), {});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // Buttons without a service do nothing.
    for (const char *button : {"minusButton", "plusButton", "resetButton", "playPauseButton", "skipButton"}) {
        // find() gives null for a button this view does not have, so the same list serves all the
        // files.
        if (v.find(button))
            v.click(button);
    }
    // Leaves time for queued work and animations to log a warning while the view still exists.
    QTest::qWait(50);
}

void TestWidgetViews::clock()
{
    View v("ClockWidgetView.qml", {});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    auto *clock = v.find<WidgetClock>("clock");
    QVERIFY(clock);
    QCOMPARE(clock->interval(), 1000);
    QVERIFY(clock->running());
    // Replaces the system time. The view changes only when the clock item reads it, which fire()
    // does at once instead of after the next interval.
    ManualClock manual(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 30)));
    clock->setClock(&manual);
    clock->fire();
    QCOMPARE(v.text("timeText"), QStringLiteral("09:05"));
    QCOMPARE(v.text("dateText"), QStringLiteral("Tue, Mar 4"));
    v.snapshot(QStringLiteral("clock"));
    manual.setNow(QDateTime(QDate(2025, 3, 4), QTime(21, 5)));
    clock->fire();
    QCOMPARE(v.text("timeText"), QStringLiteral("21:05"));
    // Its own timer brings the next reading.
    clock->setInterval(20);
    // fire() is not called this time, so midnight can reach the view only through the item's
    // timer, sped up above.
    manual.setNow(QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
    QTRY_COMPARE(v.text("timeText"), QStringLiteral("00:00"));
    QCOMPARE(v.text("dateText"), QStringLiteral("Wed, Mar 5"));
}

void TestWidgetViews::dayProgress()
{
    View v("DayProgressWidgetView.qml", {});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    auto *clock = v.find<WidgetClock>("clock");
    QVERIFY(clock);
    // The texts here change by the minute, so the item ticks far less often than the 1000 of the
    // clock view.
    QCOMPARE(clock->interval(), 60000);
    // Sets the reading directly, with no clock object in between.
    clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(12, 0)));
    QCOMPARE(v.text("percentText"), QStringLiteral("50%"));
    QCOMPARE(v.text("remainingText"), QStringLiteral("12h 0m left"));
    QQuickItem *bar = v.find("dayBar");
    QCOMPARE(bar->height(), 3.0);
    // Looks for the fill below this bar. Half of the day has passed at noon, so it takes half the
    // bar's width.
    QCOMPARE(bar->findChild<QQuickItem *>(QStringLiteral("miniBarFill"))->width(), bar->width() / 2);
    v.snapshot(QStringLiteral("day-progress"));
    clock->setNow(QDateTime(QDate(2025, 3, 4), QTime(23, 0, 1)));
    QCOMPARE(v.text("remainingText"), QStringLiteral("59m left"));
}

void TestWidgetViews::volumeSteps()
{
    ManualClock clock;
    ProcFixture proc;
    FakeVolumeControl volume{30, FakeVolumeControl::Echoes};
    SystemMonitorService monitor(&volume, clock, proc.dir.path(), QDir::tempPath(), 3'600'000);
    View v("VolumeWidgetView.qml", {{QStringLiteral("system"), obj(&monitor)}});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.text("percentText"), QStringLiteral("30%"));
    QCOMPARE(v.text("speakerSymbol"), glyph("speaker.fill"));
    v.snapshot(QStringLiteral("volume"));

    // One press adds ten points. 40 % also passes the limit at 0.33, so the speaker gains its
    // first wave.
    v.click("plusButton");
    QCOMPARE(volume.sets, QList<int>{40});
    QCOMPARE(v.text("percentText"), QStringLiteral("40%"));
    QCOMPARE(v.text("speakerSymbol"), glyph("speaker.wave.1.fill"));

    // Changes the volume behind the service's back; the service and the view learn of it through
    // sample().
    volume.percent = 100;
    monitor.sample();
    // A step up from 100 has to stay at 100 and not reach 110.
    v.click("plusButton");
    QCOMPARE(v.text("percentText"), QStringLiteral("100%"));
    QCOMPARE(v.text("speakerSymbol"), glyph("speaker.wave.3.fill"));

    volume.percent = 0;
    monitor.sample();
    v.click("minusButton");
    QCOMPARE(v.text("percentText"), QStringLiteral("0%"));
    QCOMPARE(v.text("speakerSymbol"), glyph("speaker.slash.fill"));
    // The value handed to the volume control is limited too: the step down from 0 sends 0, not
    // -10.
    QCOMPARE(volume.sets.last(), 0);
}

void TestWidgetViews::network()
{
    // One second between samples: 1.5 MiB sent, 512 bytes received.
    ManualClock clock;
    MovingProc proc;
    proc.write(16777216, 4194304);
    // Created after the first write, so its first reading finds the counters at 0. A rate is the
    // difference between two readings over the time that passed on the manual clock.
    SystemMonitorService monitor(nullptr, clock, proc.proc.dir.path(), QDir::tempPath(), 3'600'000);
    // 1536 KiB in one second is 1.5 MB/s. The 512 bytes below are half a KB/s, which formatRate()
    // shows as "0 B/s".
    proc.sent += 1536 * 1024;
    proc.received += 512;
    proc.write(16777216, 4194304);
    clock.advanceMs(1000);
    monitor.sample();
    View v("NetworkWidgetView.qml", {{QStringLiteral("system"), obj(&monitor)}});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.find("upRow")->property("rateText").toString(), QStringLiteral("1.5 MB/s"));
    QCOMPARE(v.find("downRow")->property("rateText").toString(), QStringLiteral("0 B/s"));
    v.snapshot(QStringLiteral("network"));
    // Only the increase may count: 1047962 / 1024 is 1023.4. The counter's total, 1048474, would
    // come out as 1024 KB/s.
    proc.received += 1047962; // 1023.4 KiB
    proc.write(16777216, 4194304);
    clock.advanceMs(1000);
    monitor.sample();
    QCOMPARE(v.find("downRow")->property("rateText").toString(), QStringLiteral("1023 KB/s"));
}

void TestWidgetViews::weather()
{
    // Nothing answers on this port: the service keeps its first values.
    InProcessFetcher fetcher;
    WeatherService service(&fetcher, QUrl(QStringLiteral("http://127.0.0.1:9")), 3'600'000, 1000);
    View v("WeatherWidgetView.qml", {{QStringLiteral("weather"), obj(&service)}});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.text("temperatureText"), QStringLiteral("—"));
    QCOMPARE(v.text("conditionText"), QStringLiteral("Loading"));
    QCOMPARE(v.text("conditionSymbol"), glyph("cloud"));
    v.snapshot(QStringLiteral("weather-initial"));

    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/"),
                       "{\"current_condition\": [{\"temp_C\": \"12\", \"weatherCode\": \"386\", \"weatherDesc\": "
                       "[{\"value\": \"<b>Patchy light rain with thunder in the area</b>\"}]}], \"nearest_area\": []}");
    WeatherService answered(&fetcher, server.baseUrl(), 3'600'000);
    // Connected before the event loop runs again, so the answer cannot arrive unseen. The symbol
    // starts as "cloud" and changes with weather code 386.
    QSignalSpy symbol(&answered, &WeatherService::symbolNameChanged);
    QVERIFY(symbol.wait(5000));
    // Made after the answer, so the view starts with the final values. The narrow window leaves
    // the long description too little room.
    View w("WeatherWidgetView.qml", {{QStringLiteral("weather"), obj(&answered)}}, QSize(150, 60));
    QVERIFY2(w.ok(), qPrintable(w.error()));
    QCOMPARE(w.text("temperatureText"), QStringLiteral("12°"));
    QCOMPARE(w.text("conditionSymbol"), glyph("cloud.bolt.rain.fill"));
    QCOMPARE(w.color("conditionSymbol"), hex(WidgetRules::weatherTint(QStringLiteral("cloud.bolt.rain.fill"))));
    // The long description must stay on one line and be cut off. Plain text matters because the
    // description comes from a server: its <b> is shown as characters, not read as markup.
    QQuickItem *condition = w.find("conditionText");
    QVERIFY(condition->property("truncated").toBool());
    QCOMPARE(condition->property("lineCount").toInt(), 1);
    QCOMPARE(condition->property("textFormat").toInt(), int(Qt::PlainText));
    w.snapshot(QStringLiteral("weather-long"));
}

void TestWidgetViews::quote()
{
    View v("QuoteWidgetView.qml", {});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // The quote depends on the date, so the expected one is computed by the same rule instead of
    // being written out.
    const WidgetRules::Quote today = WidgetRules::quoteOfTheDay(QDate::currentDate());
    QCOMPARE(v.text("quoteText"), QChar(0x201C) + today.text + QChar(0x201D));
    QCOMPARE(v.text("authorText"), QStringLiteral("\u2014 ") + today.author);
    // The quote may wrap, but to no more than two lines in the default window of 160 by 80.
    QVERIFY(v.find("quoteText")->property("lineCount").toInt() <= 2);
    v.snapshot(QStringLiteral("quote"));
}

void TestWidgetViews::pomodoro()
{
    SettingsStore store;
    PomodoroService service(store, nullptr, 3'600'000);
    View v("PomodoroWidgetView.qml", {{QStringLiteral("pomodoro"), obj(&service)}}, QSize(170, 90));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    const auto filledDots = [&] {
        int n = 0;
        // The Repeater is a child item too. It has no "filled" property, which reads as false, so
        // it adds nothing here, while dotCount() has to subtract it.
        for (QQuickItem *dot : v.find("sessionDots")->childItems())
            n += dot->property("filled").toBool() ? 1 : 0;
        return n;
    };
    const auto dotCount = [&] { return int(v.find("sessionDots")->childItems().size()) - 1; }; // less the Repeater
    QCOMPARE(v.text("timeText"), QStringLiteral("25:00"));
    QCOMPARE(v.text("phaseText"), QStringLiteral("WORK"));
    QCOMPARE(v.find("progressBar")->property("value").toDouble(), 0.0);
    QCOMPARE(dotCount(), 4);
    QCOMPARE(filledDots(), 0);
    // findChild() without a name takes the first item inside the button, and that is the text
    // holding the symbol.
    QCOMPARE(v.find("playPauseButton")->findChild<QQuickItem *>()->property("text").toString(), glyph("play.fill"));

    v.click("playPauseButton");
    QVERIFY(service.isRunning());
    QCOMPARE(v.find("playPauseButton")->findChild<QQuickItem *>()->property("text").toString(), glyph("pause.fill"));
    // Ticks the service by hand: 1440 of 1500 seconds pass and 60 are left, a progress of 0.96,
    // with no waiting.
    for (int i = 0; i < 1440; ++i)
        service.tick();
    QCOMPARE(v.find("progressBar")->property("value").toDouble(), 1.0 - 60.0 / 1500.0);
    v.snapshot(QStringLiteral("pomodoro-running"));

    // Skip: stopped, a short break, the finished session's dot in the break colour.
    v.click("skipButton");
    QVERIFY(!service.isRunning());
    QCOMPARE(v.text("phaseText"), QStringLiteral("BREAK"));
    QCOMPARE(v.text("timeText"), QStringLiteral("05:00"));
    QCOMPARE(v.find("progressBar")->property("value").toDouble(), 0.0);
    // Skipping a work phase counts it as a finished session.
    QCOMPARE(filledDots(), 1);
    QCOMPARE(hex(v.find("sessionDots")->childItems().first()->property("color").value<QColor>()),
             hex(PomodoroService::phaseColor(PomodoroPhase::shortBreak)));
    QCOMPARE(v.find("playPauseButton")->findChild<QQuickItem *>()->property("text").toString(), glyph("play.fill"));
    v.snapshot(QStringLiteral("pomodoro-break"));

    // Skip in a break: work again, full time.
    v.click("skipButton");
    QCOMPARE(v.text("phaseText"), QStringLiteral("WORK"));
    QCOMPARE(v.text("timeText"), QStringLiteral("25:00"));

    // Reset is pressed on a running work phase. It stops the service and also clears the dot
    // earned above, which a skip would keep.
    v.click("playPauseButton");
    v.click("resetButton");
    QVERIFY(!service.isRunning());
    QCOMPARE(filledDots(), 0);
    QCOMPARE(v.text("phaseText"), QStringLiteral("WORK"));
}

void TestWidgetViews::systemMonitor()
{
    // 42.4% busy since the first sample, 12.34 of 16 GiB used, 0.5 of
    // 500 GiB free on the disk.
    ManualClock clock;
    MovingProc proc;
    // The first counters must be in place before the monitor is made; later samples are measured
    // against them.
    proc.write(16777216, 4194304);
    SystemMonitorService monitor(nullptr, clock, proc.proc.dir.path(), QDir::tempPath(), 3'600'000);
    // The first sample asks the real file system; the stand-in answers after it.
    QSignalSpy firstDisk(&monitor, &SystemMonitorService::diskTotalGBChanged);
    QVERIFY(firstDisk.wait(2000));
    // Total and free bytes: 500 GiB and 512 MiB.
    std::pair<quint64, quint64> disk{500ull << 30, 512ull << 20};
    // The query runs away from the UI thread and reads `disk`, which the test changes further
    // down. Both sides take this lock.
    QMutex diskLock;
    monitor.setDiskQuery([&](const QString &) -> std::optional<std::pair<quint64, quint64>> {
        const QMutexLocker locker(&diskLock);
        return disk;
    });
    // Busy and idle are increments, and each call adds 1000 ticks in all, so busy / 10 is the load
    // in percent. The memory values are absolute.
    const auto sample = [&](quint64 busy, quint64 idle, quint64 memTotalKiB, quint64 memAvailableKiB) {
        proc.busy += busy;
        proc.idle += idle;
        proc.write(memTotalKiB, memAvailableKiB);
        // Each sample's disk answer lands before the next sample asks again.
        QSignalSpy disk(&monitor, &SystemMonitorService::diskTotalGBChanged);
        // The spy above exists before this call, so even a quick answer is noticed.
        monitor.sample();
        QVERIFY(disk.wait(2000));
    };
    // 424 of 1000 ticks are 42.4 %. 16777216 - 3837788 KiB are 12.34 GiB used, 77 % of 16, hence
    // orange; the disk is 99.9 % full, hence red.
    sample(424, 576, 16777216, 3837788);
    View v("SystemMonitorWidgetView.qml", {{QStringLiteral("system"), obj(&monitor)}});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    const QColor green = QColor::fromRgbF(0.35f, 0.85f, 0.5f);
    const QColor orange = QColor::fromRgbF(1.0f, 0.6f, 0.2f);
    const QColor red = QColor::fromRgbF(1.0f, 0.35f, 0.3f);
    QCOMPARE(v.text("cpuRowValue"), QStringLiteral("42%"));
    QCOMPARE(v.color("cpuRowValue"), hex(green));
    QCOMPARE(v.text("ramRowValue"), QStringLiteral("12.3G"));
    QCOMPARE(v.color("ramRowValue"), hex(orange));
    QCOMPARE(v.text("diskRowValue"), QStringLiteral("512M free"));
    QCOMPARE(v.color("diskRowValue"), hex(red));
    QQuickItem *cpuBar = v.find("cpuRow")->findChild<QQuickItem *>(QStringLiteral("miniBarFill"));
    QCOMPARE(hex(cpuBar->property("color").value<QColor>()), hex(green));
    // The bar uses the unrounded load, 0.424, although the text says 42 %. The tolerance covers
    // the floating-point product.
    QVERIFY(qAbs(cpuBar->width() - cpuBar->parentItem()->width() * 0.424) < 1e-6);
    v.snapshot(QStringLiteral("system-monitor"));

    // Exactly 85 % is still orange. One tick more in the next sample, 85.1 %, turns the row red.
    sample(850, 150, 16777216, 3837788);
    QCOMPARE(v.color("cpuRowValue"), hex(orange));
    sample(851, 149, 16777216, 3837788);
    QCOMPARE(v.color("cpuRowValue"), hex(red));
    {
        const QMutexLocker locker(&diskLock);
        // A total of 0 means the size is unknown: the text becomes a dash and the share 0, which
        // is green.
        disk = {0, 0};
    }
    sample(851, 149, 16777216, 3837788);
    QCOMPARE(v.text("diskRowValue"), QStringLiteral("\u2014"));
    QCOMPARE(v.color("diskRowValue"), hex(green));
    // No memory total: the bar's share is none (the service then counts
    // nothing as used either).
    sample(851, 149, 0, 0);
    QCOMPARE(v.color("ramRowValue"), hex(green));
    QCOMPARE(v.text("ramRowValue"), QStringLiteral("0.0G"));
}

void TestWidgetViews::systemMonitorOnRealService()
{
    ManualClock clock;
    ProcFixture proc;
    // Keeps the monitor's own disk query, so the free space depends on the machine and only the
    // end of the text can be checked.
    SystemMonitorService monitor(nullptr, clock, proc.dir.path(), QDir::tempPath(), 3'600'000);
    View v("SystemMonitorWidgetView.qml", {{QStringLiteral("system"), obj(&monitor)}});
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // 16 GiB installed, 4 available.
    QCOMPARE(v.text("ramRowValue"), QStringLiteral("12.0G"));
    // The disk is sampled off the UI thread and answers a moment later.
    QTRY_VERIFY(v.text("diskRowValue").endsWith(QStringLiteral(" free")));
}

void TestWidgetViews::stripWithoutSlides()
{
    Services s;
    View v("CollapsedLiveStripView.qml",
           {{QStringLiteral("mediaService"), obj(s.media.get())},
            {QStringLiteral("pomodoroService"), obj(&s.pomodoro)},
            {QStringLiteral("calendarService"), obj(&s.calendar)},
            {QStringLiteral("bluetoothService"), obj(&s.bluetooth)},
            {QStringLiteral("systemMonitor"), obj(s.monitor.get())}},
           QSize(200, 36));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // With nothing to show, the notch shape stands in for the slide row.
    QVERIFY(v.find("notchShape")->isVisible());
    QVERIFY(!v.find("slideRow")->isVisible());
    QVERIFY(!v.find("volumeInline")->isVisible());
    v.snapshot(QStringLiteral("strip-empty"));

    // A title alone: its slide, no dots, the volume button at the end.
    s.play(QStringLiteral("Song"), QString(), false);
    // The track arrives after the view has loaded, so the strip has to follow the change by
    // itself.
    QTRY_VERIFY(v.find("slideRow")->isVisible());
    QCOMPARE(v.text("slideIcon"), glyph("play.slash"));
    QVERIFY(!v.find("pageDots")->isVisible());
    QQuickItem *button = v.find("volumeButton");
    QVERIFY(button->isVisible());
    QCOMPARE(button->width(), 16.0);
    // The button is 16 wide and its right edge must lie 10 from the right end of the 200 wide
    // strip, at 190.
    QVERIFY(qAbs(button->mapToScene(QPointF(16, 0)).x() - (200 - 10)) < 0.5);
    QTRY_COMPARE(visibleText(v.root(), "slideFirstText"), QStringLiteral("Song"));
    // No artist: the title stands alone.
    for (QQuickItem *second : v.root()->findChildren<QQuickItem *>(QStringLiteral("slideSecondText")))
        QVERIFY(!second->isVisible());
    v.snapshot(QStringLiteral("strip-paused-track"));
}

void TestWidgetViews::stripSlidesAndRotation()
{
    Services s;
    s.play(QStringLiteral("A very long song title that does not fit"), QStringLiteral("Band"));
    s.pomodoro.start();
    s.addEvent(QStringLiteral("Standup"), 25);
    s.setDevices({btDevice(QStringLiteral("m"), QStringLiteral("Mouse"), 19)});
    View v("CollapsedLiveStripView.qml",
           {{QStringLiteral("mediaService"), obj(s.media.get())},
            {QStringLiteral("pomodoroService"), obj(&s.pomodoro)},
            {QStringLiteral("calendarService"), obj(&s.calendar)},
            {QStringLiteral("bluetoothService"), obj(&s.bluetooth)}},
           QSize(200, 36));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    auto *strip = v.find<LiveStripModel>("liveStrip");
    QVERIFY(strip);
    // Puts the strip on the same clock as the services, so its times do not depend on the moment
    // the test runs.
    strip->setClock(&s.clock);
    // One slide per service that has something to show, in the order media, pomodoro, calendar,
    // Bluetooth.
    QCOMPARE(strip->slideCount(), 4);
    QCOMPARE(v.find("pageDots")->childItems().size(), 5); // four dots and the Repeater
    QCOMPARE(v.text("slideIcon"), glyph("music.note"));
    QCOMPARE(visibleText(v.root(), "slideFirstText"), QStringLiteral("A very long song title that does not fit"));
    QCOMPARE(visibleText(v.root(), "slideSecondText"), QStringLiteral("Band"));
    v.snapshot(QStringLiteral("strip-media"));

    // Holds all four slides, while `firsts` and `names` leave out the media slide checked above.
    // That is why the loop uses icons[i + 1] next to firsts[i].
    const QStringList icons{glyph("music.note"), glyph("timer"), glyph("calendar"), glyph("computermouse.fill")};
    const QStringList firsts{QStringLiteral("25:00"), QStringLiteral("Standup"), QStringLiteral("Mouse")};
    const QStringList names{QStringLiteral("strip-pomodoro"), QStringLiteral("strip-calendar"),
                            QStringLiteral("strip-bluetooth")};
    for (int i = 0; i < 3; ++i) {
        // Turns the strip by hand, one slide per call, without waiting for its timer.
        strip->onRotationTick();
        QCOMPARE(strip->currentIndex(), i + 1);
        QCOMPARE(v.text("slideIcon"), icons[i + 1]);
        // The new block rises into place.
        QTRY_COMPARE(visibleText(v.root(), "slideFirstText"), firsts[i]);
        // The dots come before the Repeater among the children, so a dot's position is its slide's
        // number. The current one is brighter than the rest.
        const auto dots = v.find("pageDots")->childItems();
        QCOMPARE(hex(dots.at(i + 1)->property("color").value<QColor>()), hex(QColor::fromRgbF(1, 1, 1, 0.75)));
        QCOMPARE(hex(dots.at(0)->property("color").value<QColor>()), hex(QColor::fromRgbF(1, 1, 1, 0.2)));
        v.snapshot(names[i]);
    }
    // The pomodoro's time in its colour; the device at 19 % in red.
    QCOMPARE(visibleText(v.root(), "slideSecondText"), QStringLiteral("19%"));
    // The fourth tick, from the last slide, wraps round to the first.
    strip->onRotationTick();
    QCOMPARE(strip->currentIndex(), 0);
}

void TestWidgetViews::stripBluetoothLevels()
{
    Services s;
    // 20 % is the lowest level still drawn in the normal colour; 19 % below turns the icon red.
    s.setDevices({btDevice(QStringLiteral("m"), QStringLiteral("Mouse"), 20)});
    View v("CollapsedLiveStripView.qml", {{QStringLiteral("bluetoothService"), obj(&s.bluetooth)}}, QSize(200, 36));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    QCOMPARE(v.color("slideIcon"), hex(QColor::fromRgbF(1, 1, 1, 0.4)));
    QCOMPARE(visibleText(v.root(), "slideSecondText"), QStringLiteral("20%"));
    s.setDevices({btDevice(QStringLiteral("m"), QStringLiteral("Mouse"), 19)});
    QColor red85 = QColor::fromRgbF(1.0f, 0.231f, 0.188f);
    // The icon's red is slightly see-through, and hex() includes the alpha, so it has to match as
    // well.
    red85.setAlphaF(0.85f);
    QCOMPARE(v.color("slideIcon"), hex(red85));
    // Without a battery level the icon returns to the normal colour and the percentage is hidden,
    // not shown as 0 %.
    s.setDevices({btDevice(QStringLiteral("m"), QStringLiteral("Mouse"), {})});
    QCOMPARE(v.color("slideIcon"), hex(QColor::fromRgbF(1, 1, 1, 0.4)));
    QTRY_COMPARE(visibleText(v.root(), "slideFirstText"), QStringLiteral("Mouse"));
    for (QQuickItem *second : v.root()->findChildren<QQuickItem *>(QStringLiteral("slideSecondText")))
        QVERIFY(!second->isVisible());
}

void TestWidgetViews::stripVolumeMode()
{
    Services s;
    s.play(QStringLiteral("Song"));
    View v("CollapsedLiveStripView.qml",
           {{QStringLiteral("mediaService"), obj(s.media.get())},
            {QStringLiteral("systemMonitor"), obj(s.monitor.get())}},
           QSize(200, 36));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // The slider (and Qt Quick Controls with it) is made on first showing.
    QVERIFY(!v.find("volumeSlider"));
    v.click("volumeButton");
    QVERIFY(v.find<LiveStripModel>("liveStrip")->showVolume());
    QVERIFY(!v.find("slideRow")->isVisible());
    // The inline slider fades in, so its opacity is polled.
    QTRY_COMPARE(v.find("volumeInline")->opacity(), 1.0);
    QQuickItem *slider = v.find("volumeSlider");
    // The service keeps the volume as a float. Widened to double, 0.3f is not equal to 0.3, so the
    // expected value takes the same path.
    QCOMPARE(slider->property("value").toDouble(), double(0.3f));
    v.snapshot(QStringLiteral("strip-volume"));

    // A press at the middle of the track moves the volume there.
    const double handle = 8;
    // The centre of a handle 8 wide travels from 4 to width - 4, so a share s of the range lies at
    // 4 + (width - 8) * s.
    const QPointF middle(handle / 2 + (slider->width() - handle) * 0.5, slider->height() / 2);
    const QPoint at = slider->mapToScene(middle).toPoint();
    QTest::mousePress(&v.view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&v.view, Qt::LeftButton, {}, at);
    QVERIFY(!s.volume.sets.isEmpty());
    // Rounding the position to a whole pixel may move the result by a point, so 49 to 51 are
    // accepted.
    QVERIFY2(qAbs(s.volume.sets.last() - 50) <= 1, qPrintable(QString::number(s.volume.sets.last())));
    // After the release the slider must settle on the volume the service reports and not keep a
    // value of its own.
    QTRY_VERIFY(qAbs(slider->property("value").toDouble() - s.monitor->volume()) < 1e-6);
}

void TestWidgetViews::stripServicesSetAfterLoading()
{
    // The way the overlay shows the strip: loaded by URL, then handed its services.
    Services s;
    s.play(QStringLiteral("Song"));
    View v("CollapsedLiveStripView.qml", {}, QSize(200, 36));
    QVERIFY2(v.ok(), qPrintable(v.error()));
    // Set by name on the finished root, so the bindings run once without a service and again with
    // it. init() fails the test if either pass logs a QML warning.
    v.root()->setProperty("mediaService", obj(s.media.get()));
    v.root()->setProperty("cornerRadius", 14.0);
    QTRY_VERIFY(v.find("slideRow")->isVisible());
}

// Windows, fonts and mouse events need a GUI application, which the guiless main of the other
// tests does not create.
QTEST_MAIN(TestWidgetViews)
#include "tst_widgetviews.moc"
