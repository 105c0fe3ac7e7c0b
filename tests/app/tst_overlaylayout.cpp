// The expanded panel as the app builds it (real factory, real views, 800 x
// 110), with every service holding content: no visible item may leave its
// zone, no text that carries content may be squeezed or elided to nothing.
// Each case leaves a PNG in the build folder for a reviewer.
#include "BoundedDownload.h"
#include "DesktopInput.h"
#include "DragSession.h"
#include "LoopbackHttpServer.h"
#include "NotchProfile.h"
#include "NotchWindow.h"
#include "NotchWindowController.h"
#include "QuickNotchWindowControllerFactory.h"
#include "TrackingView.h"
#include "WeatherService.h"
#include "WidgetTestSupport.h"
#include "WidgetViewTable.h"
#include "ZoneFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically and no C++ code here refers to them, so these macros pull
// their plugins in and register them. Without them the engine could not find the modules at run
// time.
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

using namespace Qt::Literals::StringLiterals;

using Kinds = std::array<NotchWidgetType, 5>;
using Weights = std::array<double, 5>;
// The aliases are needed here: a macro would take the comma inside std::array<NotchWidgetType, 5>
// for the end of its argument.
Q_DECLARE_METATYPE(Kinds)
Q_DECLARE_METATYPE(Weights)

namespace {

// Walks one zone's item tree; `clip` is what the clipping ancestors leave.
struct ZoneWalk {
    // The item in whose coordinates the zone and the rectangles of the walk are compared.
    QQuickItem *root;
    QRectF zone;
    QString zoneName;
    // Belongs to the caller; the walks of all five zones append to the same list, so one run
    // reports all misfits together.
    QStringList *failures;

    // A label for failure messages: the class name, then the object name and the first 24
    // characters of the text where there are any.
    static QString describe(QQuickItem *item)
    {
        const QString name = item->objectName();
        const QString text = item->property("text").toString();
        return QString::fromLatin1(item->metaObject()->className()) + (name.isEmpty() ? QString() : u" "_s + name)
            + (text.isEmpty() ? QString() : u" \""_s + text.left(24) + u'"');
    }

    // Visits the item and then its children, depth first. Clip and opacity are passed by value, so
    // what one branch narrows does not reach its siblings.
    void walk(QQuickItem *item, QRectF clip, double opacity)
    {
        // An invisible item hides its whole subtree, so the children need no visit.
        if (!item->isVisible())
            return;
        // Opacity multiplies down the tree: a parent at 0.1 with a child at 0.05 gives 0.005,
        // which counts as not shown, and the branch ends there.
        opacity *= item->opacity();
        if (opacity < 0.01)
            return;
        const QRectF rect = item->mapRectToItem(root, item->boundingRect());
        // Only the part that the clipping ancestors let through is judged, so a long scrolling
        // title inside a clipped box may be wider than its zone.
        const QRectF shown = rect.intersected(clip);
        // Half a point of slack on each side, so fractional zone edges do not count as an
        // overflow.
        const QRectF allowed = zone.adjusted(-0.5, -0.5, 0.5, 0.5);
        // Items clipped down to half a point or less in either direction are skipped, since
        // nothing of them can be seen outside the zone.
        if (shown.width() > 0.5 && shown.height() > 0.5 && !allowed.contains(shown))
            failures->append(QStringLiteral("%1: %2 at (%3, %4, %5 x %6) leaves (%7, %8, %9 x %10)")
                                 .arg(zoneName, describe(item))
                                 .arg(shown.x(), 0, 'f', 1)
                                 .arg(shown.y(), 0, 'f', 1)
                                 .arg(shown.width(), 0, 'f', 1)
                                 .arg(shown.height(), 0, 'f', 1)
                                 .arg(zone.x(), 0, 'f', 1)
                                 .arg(zone.y(), 0, 'f', 1)
                                 .arg(zone.width(), 0, 'f', 1)
                                 .arg(zone.height(), 0, 'f', 1));
        // Asked by class name because QQuickText is not part of Qt's public headers. Types derived
        // from it match too.
        if (item->inherits("QQuickText"))
            checkText(item, rect, shown);
        // The item's own rectangle limits its children from here on. For the item itself it would
        // change nothing.
        if (item->clip())
            clip = clip.intersected(rect);
        const QList<QQuickItem *> children = item->childItems();
        for (QQuickItem *child : children)
            walk(child, clip, opacity);
    }

    // A text with content shows at least its first character: not cut to
    // no width by its space, not elided down to the ellipsis alone.
    void checkText(QQuickItem *item, const QRectF &rect, const QRectF &shown)
    {
        const QString text = item->property("text").toString().trimmed();
        if (text.isEmpty())
            return;
        // The font is read from the item, so the measure follows the size and weight the widget
        // really uses.
        const QFontMetricsF metrics(item->property("font").value<QFont>());
        const double first = metrics.horizontalAdvance(text.left(1));
        // Two ways to lose a text are told apart: the space is narrower than the first character,
        // or the text is elided and its box cannot hold even one character plus the ellipsis. In
        // the second case the reader would see only the dots.
        if (shown.width() + 0.5 < first || rect.width() + 0.5 < first)
            failures->append(
                QStringLiteral("%1: %2 is %3 points wide").arg(zoneName, describe(item)).arg(shown.width(), 0, 'f', 1));
        else if (item->property("truncated").toBool()
                 && rect.width() + 0.5 < metrics.horizontalAdvance(text.left(1) + QChar(0x2026)))
            failures->append(QStringLiteral("%1: %2 is elided to nothing").arg(zoneName, describe(item)));
    }
};

// Searches the whole subtree, the item itself included, in child order. Hidden items are found
// too, and a name may occur several times, for example while one view replaces another. The item
// must not be null.
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        found += itemsNamed(child, name);
    return found;
}

// Turns a test row's name into a file name: characters other than letters, digits, dots and
// hyphens become underscores, so "uneven row 0.3" gives "uneven_row_0.3".
QString fileTag(QString tag)
{
    for (QChar &c : tag) {
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-')
            c = u'_';
    }
    return tag;
}

// The answer the local server gives to the weather service; the description in it is what makes
// the condition non-empty in initTestCase.
const QByteArray kWeather = R"({"current_condition": [{"temp_C": "7", "weatherDesc": [{"value": "Light rain"}],
    "weatherCode": "296"}], "nearest_area": []})";

} // namespace

class TestOverlayLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void profiles_data();
    // Each layout test only differs in its rows. check() fetches the kinds and weights columns
    // itself, so it must run inside a test function whose _data slot defined them.
    void profiles() { check(); }
    void kindsAtDefaultWidth_data() { kindsAt(1.0); }
    void kindsAtDefaultWidth() { check(); }
    void kindsNarrow_data() { kindsAt(0.3); }
    void kindsNarrow() { check(); }
    void kindsWide_data() { kindsAt(3.0); }
    void kindsWide() { check(); }
    void leavingCoverKeepsItsImage();
    void headersShareOneLine_data();
    void headersShareOneLine();
    void noticesAndMarksSitInTheirZones();
    void outlineCornersAreSmooth();
    void facesKeepTheirLayoutWhileTheWindowMoves();

private:
    void expand(const NotchWindowConfig &config);
    static void columns();
    static void kindsAt(double weight);
    void check();
    NotchWindow *window() const;
    QQuickItem *root() const;

    // Members are destroyed in reverse order, so the controller, the factory and the engine go
    // before the services, the session and the input they were given. Keep them below those when
    // adding fields.
    Services m_services;
    DragSession m_session;
    ZoneFixtures::Todo m_todo;
    LoopbackHttpServer m_http;
    // Declared before m_weather, which holds a pointer to it.
    InProcessFetcher m_fetcher;
    std::unique_ptr<WeatherService> m_weather;
    const WidgetViewTable m_views = WidgetViewTable::builtIn();
    DesktopInput m_input;
    std::unique_ptr<QQmlEngine> m_engine;
    // Refers to m_engine, m_views and m_input, so it has to be replaced or reset before any of
    // them goes away.
    std::unique_ptr<QuickNotchWindowControllerFactory> m_factory;
    std::unique_ptr<OverlayController> m_controller;
};

// Runs once for the whole class. The services stay filled from one test to the next, so a test
// that empties one has to put its content back.
void TestOverlayLayout::initTestCase()
{
    // As the app does before its first window.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_services.play(QStringLiteral("A Title Long Enough To Need Scrolling In Any Zone"),
                    QStringLiteral("An Artist With A Long Name"));
    QCOMPARE(m_services.media->title(), QStringLiteral("A Title Long Enough To Need Scrolling In Any Zone"));
    // A well charged device, a nearly empty one and one without a battery level, so the list shows
    // each form of row.
    m_services.setDevices({btDevice(u"a"_s, u"Headphones of Someone"_s, 80, u"audio-headphones"_s),
                           btDevice(u"b"_s, u"Keyboard"_s, 15, u"input-keyboard"_s),
                           btDevice(u"c"_s, u"Mouse"_s, std::nullopt, u"input-mouse"_s)});
    // The devices arrive through the event loop, so the test has to wait for them; a plain compare
    // could run too early.
    QTRY_COMPARE(m_services.bluetooth.devices().size(), 3);
    m_services.addEvent(QStringLiteral("Weekly planning with the whole team"), -5);
    m_services.addEvent(QStringLiteral("Design review"), 60);
    m_services.drop.settings()->setEnabledActions(DropActions::allCases());
    m_services.pomodoro.start();
    m_todo.seed({ZoneFixtures::todoItem(u"Buy milk"_s), ZoneFixtures::todoItem(u"Call the plumber about the sink"_s),
                 ZoneFixtures::todoItem(u"Write report"_s), ZoneFixtures::todoItem(u"Book tickets"_s, true),
                 ZoneFixtures::todoItem(u"Water plants"_s)});
    QVERIFY(m_todo.start());
    QVERIFY(m_http.listen());
    // Set before the service exists, so that its first request already finds the answer.
    m_http.setResponse(QStringLiteral("/"), kWeather);
    m_weather = std::make_unique<WeatherService>(&m_fetcher, m_http.baseUrl(), 3'600'000, 5000);
    // The request runs through the event loop. Waiting here keeps the layout cases from measuring
    // a weather widget that is still empty.
    QTRY_VERIFY(!m_weather->condition().isEmpty());
    // mkpath also succeeds when the folder is there already. The snapshots are saved with QVERIFY,
    // so a missing folder would fail the layout cases.
    QVERIFY(QDir().mkpath(QStringLiteral(BRIMLET_SNAPSHOT_DIR)));
}

// Runs after each test function and each data row, also after a failed one. The window closes
// first, then the objects go in the reverse order of their making: the factory uses the engine.
void TestOverlayLayout::cleanup()
{
    if (m_controller)
        m_controller->close();
    m_controller.reset();
    m_factory.reset();
    m_engine.reset();
}

NotchWindow *TestOverlayLayout::window() const
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        // A window that has been closed may still be listed, so only a visible one counts. With
        // none on screen the result is null.
        if (auto *n = qobject_cast<NotchWindow *>(w); n && n->isVisible())
            return n;
    }
    return nullptr;
}

// The scene's top item, the first child of the tracking view, or null while there is no window or
// no content. It is looked up anew on each call, because the window changes between tests.
QQuickItem *TestOverlayLayout::root() const
{
    NotchWindow *w = window();
    return w && !w->trackingView()->childItems().isEmpty() ? w->trackingView()->childItems().first() : nullptr;
}

// Columns must exist before the first row is added, so each _data slot that uses this pair of
// columns calls it first.
void TestOverlayLayout::columns()
{
    QTest::addColumn<Kinds>("kinds");
    QTest::addColumn<Weights>("weights");
}

void TestOverlayLayout::profiles_data()
{
    columns();
    // The order in the array, from far left to far right, is the order of the items zone0 to zone4
    // that check() looks up.
    for (const NotchProfile &p : NotchProfile::builtIns())
        QTest::addRow("profile %s", qPrintable(p.name))
            << Kinds{p.farLeftWidget, p.leftWidget, p.centerWidget, p.rightWidget, p.farRightWidget}
            << Weights{1, 1, 1, 1, 1};
}

// Each kind in the far-left and the centre zone, the centre one at `weight`.
void TestOverlayLayout::kindsAt(double weight)
{
    columns();
    const NotchWidgetType none = NotchWidgetType::None;
    // With the widths ZoneLayout is tested for, a weight of 0.3 leaves the centre zone 768 × 0.3 /
    // 4.3 = 53.6 of the 800 points, and a weight of 3 gives it 768 × 3 / 7 = 329.1. The far-left
    // copy keeps the weight 1.
    for (NotchWidgetType kind : NotchWidgetTypes::allCases())
        QTest::addRow("%s %.1f", qPrintable(NotchWidgetTypes::rawValue(kind)), weight)
            << Kinds{kind, none, kind, none, none} << Weights{1, 1, weight, 1, 1};
}

// Builds the controller for the configuration, opens the panel as the pointer would, and returns
// when it stands still. A failing QVERIFY in here only leaves this function, so callers that go on
// to use the window ask currentTestFailed() first.
void TestOverlayLayout::expand(const NotchWindowConfig &config)
{
    NotchServices services;
    services.mediaService = m_services.media.get();
    services.systemMonitor = m_services.monitor.get();
    services.weatherService = m_weather.get();
    services.calendarService = &m_services.calendar;
    services.todoService = m_todo.service.get();
    services.pomodoroService = &m_services.pomodoro;
    services.bluetoothService = &m_services.bluetooth;
    services.dropService = &m_services.drop;
    services.dragSession = &m_session;
    // An engine made earlier in the same test is kept, since a factory and its views may already
    // have been built on it.
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    m_factory = std::make_unique<QuickNotchWindowControllerFactory>(*m_engine, m_views, m_input);
    m_controller = m_factory->create(QGuiApplication::primaryScreen(), config, services);
    QVERIFY(m_controller);
    // The factory returns the general OverlayController; mouseEntered belongs to the concrete
    // class, which this factory is known to create.
    static_cast<NotchWindowController *>(m_controller.get())->mouseEntered();
    NotchWindow *w = window();
    QVERIFY(w);
    // The window grows step by step, so its final size has to be waited for before any item is
    // measured.
    QTRY_COMPARE(w->geometry().size(), QSize(800, 110));
    // root() may still be null and the expanded face may not have been created yet; both are
    // tested before first() is called on the list.
    QTRY_VERIFY(root() && !itemsNamed(root(), u"face:expanded"_s).isEmpty());
    QQuickItem *face = itemsNamed(root(), u"face:expanded"_s).first();
    // The face arrives scaled. Rectangles mapped before it reaches 1.0 would be off by that scale.
    QTRY_COMPARE(face->scale(), 1.0);
    QTest::qWait(500); // the widgets' own entrances
}

void TestOverlayLayout::check()
{
    QFETCH(Kinds, kinds);
    QFETCH(Weights, weights);
    NotchWindowConfig config;
    config.widgets = kinds;
    config.zoneWidths = weights;
    expand(config);
    if (QTest::currentTestFailed())
        return;
    NotchWindow *w = window();
    // Saved before the checks, so the picture is there for a failing case as well.
    QVERIFY(w->grabWindow().save(QStringLiteral(BRIMLET_SNAPSHOT_DIR "/layout-%1.png")
                                     .arg(fileTag(QString::fromLatin1(QTest::currentDataTag())))));

    QStringList failures;
    // The first clip is the window itself: what lies beyond its edge cannot be seen and is not
    // counted against a zone.
    const QRectF window(QPointF(0, 0), QSizeF(w->size()));
    for (int i = 0; i < 5; ++i) {
        const QList<QQuickItem *> zones = itemsNamed(root(), QStringLiteral("zone%1").arg(i));
        // Exactly one match is required; a second one would mean that another face with the same
        // zone names is still in the tree.
        QCOMPARE(zones.size(), 1);
        QQuickItem *zone = zones.first();
        const QString name = QStringLiteral("zone %1 (%2, %3 points)")
                                 .arg(i)
                                 .arg(NotchWidgetTypes::rawValue(kinds[size_t(i)]))
                                 .arg(zone->width(), 0, 'f', 1);
        ZoneWalk walk{root(), zone->mapRectToItem(root(), zone->boundingRect()), name, &failures};
        const QList<QQuickItem *> children = zone->childItems();
        // The walk begins at the zone's children. The zone's own rectangle is the measure and
        // would always fit.
        for (QQuickItem *child : children)
            walk.walk(child, window, 1.0);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
}

// While a new track's cover fades in, the old one fades out with its own.
void TestOverlayLayout::leavingCoverKeepsItsImage()
{
    // Gives the player a new track with a cover of one colour. The cover goes through a real PNG
    // in memory, so the same decoding runs as for artwork from a player.
    const auto answer = [this](const QString &title, const QColor &colour) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        NowPlayingInfo info = trackInfo(title, QStringLiteral("Band"));
        info.artwork = NowPlayingArtwork::decode(bytes);
        m_services.media->refresh();
        m_services.provider->answerAll(info);
    };
    const auto colourOf = [](QQuickItem *art) {
        const QImage image = art->property("image").value<QImage>();
        // PNG keeps colours exactly, so one pixel stands for the whole cover. A missing image
        // gives an invalid QColor, which equals neither red nor blue.
        return image.isNull() ? QColor() : image.pixelColor(0, 0);
    };
    // Played before the panel opens, so the first cover is simply there and no change of covers is
    // under way.
    answer(QStringLiteral("First"), Qt::red);
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::Media, NotchWidgetType::None, NotchWidgetType::None, NotchWidgetType::None,
                      NotchWidgetType::None};
    expand(config);
    QList<QQuickItem *> arts = itemsNamed(root(), u"albumArt"_s);
    QCOMPARE(arts.size(), 1);
    QCOMPARE(colourOf(arts.first()), QColor(Qt::red));

    answer(QStringLiteral("Second"), Qt::blue);
    // Two covers exist only while one fades into the other, so the test polls for that moment and
    // then reads both at once.
    QTRY_COMPARE(itemsNamed(root(), u"albumArt"_s).size(), 2);
    arts = itemsNamed(root(), u"albumArt"_s);
    // The key is the title followed by the artist. The leaving cover comes first among the
    // children and must still carry the old track's key and its red image.
    QCOMPARE(arts[0]->property("ownKey").toString(), QStringLiteral("FirstBand"));
    QCOMPARE(colourOf(arts[0]), QColor(Qt::red));
    QCOMPARE(colourOf(arts[1]), QColor(Qt::blue));
    // When the fade is over the old cover is removed, and the blue one must be what remains.
    QTRY_COMPARE(itemsNamed(root(), u"albumArt"_s).size(), 1);
    QCOMPARE(colourOf(itemsNamed(root(), u"albumArt"_s).first()), QColor(Qt::blue));
}

void TestOverlayLayout::headersShareOneLine_data()
{
    columns();
    // Five kinds that show a header, one per zone, so the count of five below also proves that
    // none of them dropped its header.
    const Kinds kinds{NotchWidgetType::Pomodoro, NotchWidgetType::Todo, NotchWidgetType::Bluetooth,
                      NotchWidgetType::SystemMonitor, NotchWidgetType::DropActions};
    QTest::newRow("even") << kinds << Weights{1, 1, 1, 1, 1};
    // The weights sum to 6.8, so the zones range from about 34 to 339 points. A header must not
    // move up or down because its zone is narrow.
    QTest::newRow("uneven") << kinds << Weights{0.3, 3, 1, 2, 0.5};
}

// The zones' headers stand on one baseline, whatever each zone holds.
void TestOverlayLayout::headersShareOneLine()
{
    QFETCH(Kinds, kinds);
    QFETCH(Weights, weights);
    NotchWindowConfig config;
    config.widgets = kinds;
    config.zoneWidths = weights;
    expand(config);
    if (QTest::currentTestFailed())
        return;
    const QList<QQuickItem *> headers = itemsNamed(root(), u"zoneHeader"_s);
    QCOMPARE(headers.size(), 5);
    QStringList baselines;
    // Baselines are rounded to whole points before they are compared: 20.1 and 20.4 count as one
    // line, 20.4 and 20.6 as two.
    QSet<int> distinct;
    for (QQuickItem *h : headers) {
        // The baseline is compared and not the item's top, since headers of different height could
        // share a top and still look uneven.
        const double y = h->mapToItem(root(), QPointF(0, h->baselineOffset())).y();
        baselines << QStringLiteral("%1 %2").arg(h->property("text").toString()).arg(y);
        distinct.insert(qRound(y));
    }
    QVERIFY2(distinct.size() == 1, qPrintable(baselines.join(u", "_s)));
}

// The Bluetooth empty notice and the drop-actions footer stand centred in
// their zones; the live ring keeps the calendar's inset and clears its label.
void TestOverlayLayout::noticesAndMarksSitInTheirZones()
{
    // A copy, taken before the list is emptied, so that the last line can put it back.
    const QList<BluetoothDeviceState> devices = *m_services.btSource->snapshot.devices;
    m_services.setDevices({});
    // The empty notice can only appear once the service has taken over the empty list.
    QTRY_VERIFY(m_services.bluetooth.devices().isEmpty());
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::Bluetooth, NotchWidgetType::Calendar, NotchWidgetType::DropActions,
                      NotchWidgetType::None, NotchWidgetType::None};
    expand(config);
    const auto rectOf = [this](const QString &name) {
        const QList<QQuickItem *> items = itemsNamed(root(), name);
        // Anything but exactly one match gives a null rectangle. The isNull checks come before the
        // positions are compared, so a missing item is reported as missing and not as misplaced.
        return items.size() == 1 ? items.first()->mapRectToItem(root(), items.first()->boundingRect()) : QRectF();
    };
    const auto centreOfZone = [&](int i) { return rectOf(QStringLiteral("zone%1").arg(i)).center().x(); };
    QVERIFY(!rectOf(u"emptyNoticeText"_s).isNull());
    QVERIFY2(qAbs(rectOf(u"emptyNoticeText"_s).center().x() - centreOfZone(0)) < 1,
             qPrintable(QString::number(rectOf(u"emptyNoticeText"_s).center().x())));
    QVERIFY(!rectOf(u"footer"_s).isNull());
    QVERIFY2(qAbs(rectOf(u"footer"_s).center().x() - centreOfZone(2)) < 1,
             qPrintable(QString::number(rectOf(u"footer"_s).center().x())));
    const QRectF ring = rectOf(u"liveRing"_s);
    QVERIFY(!ring.isNull());
    // The calendar sits in zone 1 with an inset of 8 points; the 0.01 only absorbs rounding.
    QVERIFY2(ring.left() >= rectOf(u"zone1"_s).left() + 8 - 0.01, qPrintable(QString::number(ring.left())));
    // At least 4 points must stay free between the ring's right edge and the label.
    QVERIFY2(rectOf(u"headerText"_s).left() - ring.right() >= 4, qPrintable(QString::number(ring.right())));
    // initTestCase fills the services only once, so the devices go back for the tests that follow.
    m_services.setDevices(devices);
}

// Pixels along a corner's curve that the outline covers only in part.
static int partlyCovered(const QImage &image, bool right, double radius)
{
    int count = 0;
    // Looks at the square at the bottom corner whose side is the radius rounded up; beyond it the
    // edges are straight.
    const int side = int(std::ceil(radius));
    for (int y = image.height() - side; y < image.height(); ++y) {
        for (int i = 0; i < side; ++i) {
            // Counts inwards from the outer edge, so i = 0 is the last column for the right corner
            // and the first for the left.
            const int x = right ? image.width() - 1 - i : i;
            const int alpha = qAlpha(image.pixel(x, y));
            // The comparison adds 1 or 0. Alpha near 0 or 255 is left out, because a stepped
            // corner has only such pixels and would otherwise be counted through small rounding
            // errors.
            count += alpha > 8 && alpha < 247;
        }
    }
    return count;
}

// The rounded corners of the strip and of the panel are painted smooth, not
// stepped, by the software renderer the app uses. (Without a compositor the
// window is cut to the outline by a one-bit X shape, which no painting can
// smooth.)
void TestOverlayLayout::outlineCornersAreSmooth()
{
    // What the window shows, over a transparent ground.
    const auto grab = [this]() -> QImage {
        // The grab is finished only when a later frame has been rendered. The shared pointer keeps
        // the result alive until then.
        QSharedPointer<QQuickItemGrabResult> result = root()->grabToImage();
        if (!result)
            return {};
        QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
        // On a timeout the image is empty, and the size compare after each of the first two grabs
        // fails before any pixel is read.
        if (!ready.wait(2000))
            return {};
        return result->image().convertToFormat(QImage::Format_ARGB32);
    };
    // Empty zones, so that nothing but the outline is drawn near the corners.
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::None, NotchWidgetType::None, NotchWidgetType::None, NotchWidgetType::None,
                      NotchWidgetType::None};
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    m_factory = std::make_unique<QuickNotchWindowControllerFactory>(*m_engine, m_views, m_input);
    NotchServices services;
    services.mediaService = m_services.media.get();
    services.systemMonitor = m_services.monitor.get();
    services.calendarService = &m_services.calendar;
    services.pomodoroService = &m_services.pomodoro;
    services.bluetoothService = &m_services.bluetooth;
    services.dropService = &m_services.drop;
    // Made without expand(), because that would open the panel at once; here the collapsed strip
    // is wanted first.
    m_controller = m_factory->create(QGuiApplication::primaryScreen(), config, services);
    QVERIFY(m_controller);
    NotchWindow *w = window();
    QVERIFY(w);
    // The renderer is set up when the window is first shown, so its graphics API is read only
    // after the exposure.
    QTRY_VERIFY(w->isExposed());
    QCOMPARE(w->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QTest::qWait(400);
    const QImage strip = grab();
    QCOMPARE(strip.size(), QSize(200, 36));
    QVERIFY2(partlyCovered(strip, false, config.cornerRadius) >= 4, "stepped strip corner");
    QVERIFY2(partlyCovered(strip, true, config.cornerRadius) >= 4, "stepped strip corner");
    // The strip's window has to be gone before expand() makes the next one, since window() returns
    // the first visible NotchWindow it meets.
    m_controller->close();
    m_controller.reset();

    expand(config);
    const QImage panel = grab();
    QCOMPARE(panel.size(), QSize(800, 110));
    QVERIFY2(partlyCovered(panel, false, 12) >= 4, "stepped panel corner");
    QVERIFY2(partlyCovered(panel, true, 12) >= 4, "stepped panel corner");

    // The drop row shares the outline.
    m_session.begin({});
    // The drop row replaces the zones with an animation; the grab waits until that is over.
    QTest::qWait(400);
    const QImage row = grab();
    // Ended before the checks, so a failing one does not leave the shared session open for the
    // next test.
    m_session.end();
    QVERIFY2(partlyCovered(row, false, 12) >= 4, "stepped drop row corner");
    QVERIFY2(partlyCovered(row, true, 12) >= 4, "stepped drop row corner");
}

// Creates a full GUI application, which windows and fonts need. Slots may still be defined below
// it, as they are declared in the class.
QTEST_MAIN(TestOverlayLayout)
// While the window grows and shrinks, each face keeps the layout of its
// own final size, centred in the window: the zones at their widths in the
// 800-point panel, the strip at the notch's size. Sampled at every frame
// the window shows.
void TestOverlayLayout::facesKeepTheirLayoutWhileTheWindowMoves()
{
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::Media, NotchWidgetType::Calendar, NotchWidgetType::Clock, NotchWidgetType::Todo,
                      NotchWidgetType::SystemMonitor};
    // The weights sum to 5.5, which makes the zones differ clearly: about 140, 279, 140, 140 and
    // 70 points. A layout that shrank with the window would show at once in such widths.
    config.zoneWidths = {1, 2, 1, 1, 0.5};
    expand(config);
    if (QTest::currentTestFailed())
        return;
    NotchWindow *w = window();
    // Measured in the panel at rest; the frames sampled later have to show exactly these sizes.
    QList<QRectF> finalZones;
    for (int i = 0; i < 5; ++i)
        finalZones << itemsNamed(root(), QStringLiteral("zone%1").arg(i)).first()->boundingRect();
    const QSizeF notch(config.notchWidth, config.notchHeight);

    QSet<int> widths;
    QStringList failures;
    // The zones of the expanded face and the strip of the collapsed one, as
    // each frame shows them.
    const auto sample = [&] {
        // The view's width: the window's own may already be the next one.
        const double centre = root()->width() / 2.0;
        // Collects the widths the view really had, so the end of the test can tell whether the
        // movement was seen at all.
        widths.insert(qRound(root()->width()));
        const QList<QQuickItem *> first = itemsNamed(root(), u"zone0"_s);
        const QList<QQuickItem *> last = itemsNamed(root(), u"zone4"_s);
        // Pairs the first and last zone of the same face by position in the two lists, in case
        // more than one face with zones is in the tree.
        for (qsizetype f = 0; f < first.size() && f < last.size(); ++f) {
            const double left = first[f]->mapToItem(root(), QPointF(0, 0)).x();
            const double right = last[f]->mapToItem(root(), QPointF(last[f]->width(), 0)).x();
            // The middle between the outer zone edges has to stay within one point of the view's
            // middle, although the zones reach beyond a narrow view on both sides.
            if (qAbs((left + right) / 2 - centre) > 1)
                failures << QStringLiteral("zones from %1 to %2 in a %3-point view")
                                .arg(left)
                                .arg(right)
                                .arg(root()->width());
        }
        for (int i = 0; i < 5; ++i) {
            for (QQuickItem *zone : itemsNamed(root(), QStringLiteral("zone%1").arg(i))) {
                // Compared without an extra tolerance: the zones must not be laid out anew, not
                // even by a point, while the window changes.
                if (zone->size() != finalZones[i].size())
                    failures << QStringLiteral("zone%1 %2x%3 in a %4-point view")
                                    .arg(i)
                                    .arg(zone->width())
                                    .arg(zone->height())
                                    .arg(root()->width());
            }
        }
        for (QQuickItem *shape : itemsNamed(root(), u"notchShape"_s)) {
            const QRectF r = shape->mapRectToItem(root(), shape->boundingRect());
            // The strip has to keep the notch's size even while the window around it is already
            // wider, and stay centred like the zones.
            if (shape->size() != notch || qAbs(r.center().x() - centre) > 1)
                failures << QStringLiteral("strip %1x%2 at %3 in a %4-point view")
                                .arg(shape->width())
                                .arg(shape->height())
                                .arg(r.center().x())
                                .arg(root()->width());
        }
    };
    // The lambda refers to local variables, so the connection is kept in order to be cut before
    // they go out of scope.
    const QMetaObject::Connection frames = connect(w, &QQuickWindow::frameSwapped, this, sample);
    auto *controller = static_cast<NotchWindowController *>(m_controller.get());
    // Driven directly and not by the pointer, so no hover delay or stray pointer position can
    // change the course.
    controller->collapse();
    QTRY_COMPARE(w->geometry().size(), notch.toSize());
    // Frames go on being sampled during these waits, so the fades after the last change of size
    // are checked as well.
    QTest::qWait(400); // the expanded face fades out
    controller->expand();
    QTRY_COMPARE(w->geometry().size(), QSize(800, 110));
    QTest::qWait(400);
    disconnect(frames);
    // At least six different widths must have been seen. With a jump from one size to the other
    // there would be no frames in between, and an empty failure list would prove nothing.
    QVERIFY2(widths.size() >= 6, qPrintable(QString::number(widths.size())));
    // The same misfit can repeat over many frames; removing the repeats and showing the first ten
    // keeps the message readable.
    failures.removeDuplicates();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(u"\n"_s)));
}

#include "tst_overlaylayout.moc"
