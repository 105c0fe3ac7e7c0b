// The overlay's windows and root views through the real factory, offscreen:
// face choice, zone layout, widget registry, drag destination, window
// flags, and snapshots of the three faces.
#include "AppAppearance.h"
#include "AppQmlTypes.h"
#include "BottomRoundedPath.h"
#include "DesktopInput.h"
#include "DragSession.h"
#include "DropActionsService.h"
#include "NotchState.h"
#include "NotchWindow.h"
#include "NotchWindowController.h"
#include "OverlayNotice.h"
#include "QuickNotchWindowControllerFactory.h"
#include "QuickToggleModel.h"
#include "TrackingView.h"
#include "WidgetViewTable.h"

#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A static QML module's plugin class is named nowhere else in this program, so the linker could
// drop it. These two lines keep the modules in, for `import Brimlet.App` in the outline test and
// for the views loaded from qrc:/Brimlet/Widgets.
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

class TestOverlayViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these three by name: initTestCase() once at the start, init() and cleanup()
    // around every test slot. The other slots run in the order declared here.
    void initTestCase();
    void init();
    void cleanup();
    void windowSitsAtNotchAndTakesNoFocus();
    void faceChoice();
    void zonesFollowWeights();
    void registeredWidgetGetsServices();
    void registeredFacesGetTheirServices();
    void quickTogglesFollowTheEnginesAppearance();
    void dragDestinationTakesLocalFilesOnly();
    void rightClickPopsUpMenu();
    void snapshots();
    void outlineShapeDrawsThePath();
    void noticeShowsOverEveryFaceButTheDropRow();
    void factoryMayGoBeforeItsControllers();

private:
    // These three look the items up afresh on each call and may return null, since a change of
    // face replaces the item behind face().
    NotchWindow *window() const;
    QQuickItem *root() const;
    QQuickItem *face() const;
    void make(const NotchWindowConfig &config = {});

    // Members are destroyed from the bottom up, so even without cleanup() the controller would go
    // before the services, factory, engine and view table it was made from.
    QTemporaryDir m_dir;
    WidgetViewTable m_views;
    std::unique_ptr<DesktopInput> m_input;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QuickNotchWindowControllerFactory> m_factory;
    std::unique_ptr<DropActionsService> m_drop;
    std::unique_ptr<DragSession> m_session;
    std::unique_ptr<OverlayController> m_controller;
    QList<QPoint> m_menuRequests;
};

// Writes three minimal views to disk. Each sets an objectName for itemsNamed() to find and
// declares properties in which a test can read back what it was handed.
void TestOverlayViews::initTestCase()
{
    QFile widget(m_dir.filePath(QStringLiteral("TestWidget.qml")));
    QVERIFY(widget.open(QIODevice::WriteOnly));
    // Declares some of what a zone hands over, one of them required.
    widget.write("import QtQuick\nItem { objectName: \"testWidget\"; property string kind; "
                 "required property QtObject drop; property QtObject system }\n");
    // Closing flushes the buffered text, so the engine later reads a complete file.
    widget.close();
    QFile row(m_dir.filePath(QStringLiteral("TestRow.qml")));
    QVERIFY(row.open(QIODevice::WriteOnly));
    row.write("import QtQuick\nItem { objectName: \"testRow\"; required property QtObject service; "
              "property QtObject session }\n");
    row.close();
    QFile strip(m_dir.filePath(QStringLiteral("TestStrip.qml")));
    QVERIFY(strip.open(QIODevice::WriteOnly));
    strip.write("import QtQuick\nItem { objectName: \"testStrip\"; property real cornerRadius; "
                "property int screenCount; property QtObject dropService }\n");
    strip.close();
}

// Every test starts with an empty view table and new objects. A test registers its views after
// this and before make(), so the factory has to see entries added to m_views after its own
// construction.
void TestOverlayViews::init()
{
    m_menuRequests.clear();
    m_views = WidgetViewTable();
    m_input = std::make_unique<DesktopInput>();
    m_engine = std::make_unique<QQmlEngine>();
    // Instead of opening a menu, the callback records the position it was asked for;
    // rightClickPopsUpMenu() reads the list.
    m_factory =
        std::make_unique<QuickNotchWindowControllerFactory>(*m_engine, m_views, *m_input,
                                                            [this](const QPoint &pos) { m_menuRequests.append(pos); });
    m_drop = std::make_unique<DropActionsService>();
    m_session = std::make_unique<DragSession>();
}

// Runs after a failed test too. The controller is null when a test never called make() or has
// already reset it. It goes first because its window and views use the engine and the services
// freed below.
void TestOverlayViews::cleanup()
{
    if (m_controller)
        m_controller->close();
    m_controller.reset();
    m_factory.reset();
    m_engine.reset();
    m_input.reset();
    m_drop.reset();
    m_session.reset();
}

// Builds the controller under test on the primary screen. Views and config must be ready by now.
// Only the drop service and the drag session are filled in; registeredFacesGetTheirServices()
// expects the media service to be null.
void TestOverlayViews::make(const NotchWindowConfig &config)
{
    NotchServices services;
    services.dropService = m_drop.get();
    services.dragSession = m_session.get();
    m_controller = m_factory->create(QGuiApplication::primaryScreen(), config, services);
}

// Finds the overlay through the application's window list, as the controller is held only by its
// base type. Hidden windows are passed over, so after close() this gives null.
NotchWindow *TestOverlayViews::window() const
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *w : windows) {
        if (auto *n = qobject_cast<NotchWindow *>(w); n && n->isVisible())
            return n;
    }
    return nullptr;
}

// Counts on the root view being the first child of the tracking view. The notice test searches
// from the tracking view itself, so it also finds items outside this root.
QQuickItem *TestOverlayViews::root() const
{
    NotchWindow *w = window();
    if (!w || w->trackingView()->childItems().isEmpty())
        return nullptr;
    return w->trackingView()->childItems().first();
}

// The first match counts: faceChoice() reads the new face straight after a switch, when the old
// one may still be fading out.
QQuickItem *TestOverlayViews::face() const
{
    QQuickItem *r = root();
    if (!r)
        return nullptr;
    const QList<QQuickItem *> children = r->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName().startsWith(QLatin1String("face:")))
            return child;
    }
    return nullptr;
}

// Views made by a Repeater are not QObject children, so walk the item tree.
static QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    // Takes the item itself first, then each subtree in child order, so results come in tree
    // order. A null start gives an empty list, which lets callers pass root() unchecked.
    QList<QQuickItem *> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        found += itemsNamed(child, name);
    return found;
}

// An unchecked downcast, valid as long as the factory in use creates NotchWindowController
// objects.
static NotchWindowController *controllerOf(OverlayController *c)
{
    return static_cast<NotchWindowController *>(c);
}

void TestOverlayViews::windowSitsAtNotchAndTakesNoFocus()
{
    make();
    NotchWindow *w = window();
    QVERIFY(w);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's centre is rounded down, hence the + 1. On a screen 800 wide from x = 0 the right
    // edge is 799 and the centre 399; 399 + 1 - 100 puts the 200 wide window at 300, with 300 free
    // on both sides.
    QCOMPARE(w->geometry(), QRect(screen.center().x() + 1 - 100, screen.top(), 200, 36));
    QVERIFY(w->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(w->flags().testFlag(Qt::WindowStaysOnTopHint));
    // With this hint an X11 window manager neither places nor decorates the window, so the
    // geometry set by the program stands.
    QVERIFY(w->flags().testFlag(Qt::X11BypassWindowManagerHint));
    QVERIFY(root());
    QCOMPARE(root()->size(), QSizeF(200, 36));
    // w is read after close(), so closing must hide the window at once and leave the object alive
    // while the controller still exists.
    m_controller->close();
    QVERIFY(!w->isVisible());
}

void TestOverlayViews::faceChoice()
{
    make();
    NotchWindowController *c = controllerOf(m_controller.get());
    QVERIFY(face());
    QCOMPARE(face()->objectName(), QStringLiteral("face:collapsed"));

    // Calls the controller directly, with no pointer event. The checks that follow do not wait:
    // the face has to switch within the call, even though the window's size is reached later.
    c->mouseEntered();
    QCOMPARE(root()->property("face").toString(), QStringLiteral("expanded"));
    // A QPointer turns null when its item is deleted. A raw pointer could equal the address of a
    // later face and make the comparison below fail by chance.
    QPointer<QQuickItem> firstZones = face();
    QCOMPARE(firstZones->objectName(), QStringLiteral("face:expanded"));

    // Dragging beats expanded.
    m_session->begin({});
    QCOMPARE(face()->objectName(), QStringLiteral("face:dropRow"));
    // The zones come back as new views.
    m_session->end();
    QCOMPARE(face()->objectName(), QStringLiteral("face:expanded"));
    QVERIFY(face() != firstZones.data());
    QTRY_VERIFY(!firstZones); // the old face is gone after its fade

    c->collapse();
    QCOMPARE(face()->objectName(), QStringLiteral("face:collapsed"));
    // Dragging beats collapsed too.
    m_session->begin({});
    QCOMPARE(face()->objectName(), QStringLiteral("face:dropRow"));
    // The root view's own idea of the shown face must agree with the item found in the tree.
    QCOMPARE(root()->property("shownFace").toString(), QStringLiteral("dropRow"));
}

void TestOverlayViews::zonesFollowWeights()
{
    NotchWindowConfig config;
    // The last weight, 0.1, is below the smallest share a zone gets and counts as 0.3, as the
    // widths expected below show.
    config.zoneWidths = {2, 1, 1, 1, 0.1};
    make(config);
    controllerOf(m_controller.get())->mouseEntered();
    NotchWindow *w = window();
    QTRY_COMPARE(w->geometry().size(), QSize(800, 110));
    // mapToItem() includes the face's scale, so positions read during the entrance would be off.
    QTRY_COMPARE(face()->scale(), 1.0); // the zones' entrance has ended
    // Of 800, 14 at each side and four gaps of 1 leave 768. The weights add up to 2 + 1 + 1 + 1 +
    // 0.3 = 5.3, so one unit is 768 / 5.3 = 144.91; the first zone gets 289.81 and the last 43.47.
    const QList<double> expected{289.81, 144.91, 144.91, 144.91, 43.47};
    double x = 14;
    for (int i = 0; i < 5; ++i) {
        const QList<QQuickItem *> zones = itemsNamed(root(), QStringLiteral("zone%1").arg(i));
        QCOMPARE(zones.size(), 1);
        QQuickItem *zone = zones.first();
        // The expected widths are rounded to two decimals, hence the tolerance.
        QVERIFY2(qAbs(zone->width() - expected[i]) < 0.01, qPrintable(QString::number(zone->width())));
        // The zones start at y = 20 and fill the rest of the height: 110 - 20 = 90.
        QCOMPARE(zone->height(), 90.0);
        const QPointF at = zone->mapToItem(root(), QPointF(0, 0));
        QVERIFY2(qAbs(at.x() - x) < 0.01, qPrintable(QStringLiteral("zone %1 at %2").arg(i).arg(at.x())));
        QCOMPARE(at.y(), 20.0);
        // Adds the measured width rather than the rounded one, so rounding does not build up from
        // zone to zone; the 1 is the gap.
        x += zone->width() + 1;
    }
}

void TestOverlayViews::registeredWidgetGetsServices()
{
    // Has to come before make() and the expansion, which create the zones' views. Media gets no
    // entry, to cover a kind without a view.
    m_views.setView(NotchWidgetType::Clock, QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("TestWidget.qml"))));
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::Clock, NotchWidgetType::None, NotchWidgetType::Media, NotchWidgetType::None,
                      NotchWidgetType::Clock};
    make(config);
    controllerOf(m_controller.get())->mouseEntered();
    const QList<QQuickItem *> widgets = itemsNamed(root(), QStringLiteral("testWidget"));
    // Two zones of the same kind get a view each; kinds without a view stay empty.
    QCOMPARE(widgets.size(), 2);
    QCOMPARE(widgets[0]->property("kind").toString(), QStringLiteral("clock"));
    // drop is a required property of the test view: if it were not supplied at creation, QML would
    // refuse to create the item and the list above would be empty.
    QCOMPARE(widgets[0]->property("drop").value<QObject *>(), m_drop.get());
    QVERIFY(widgets[0] != widgets[1]);
    // The default weights share the width equally: 768 / 5 = 153.6.
    QTRY_COMPARE(widgets[0]->size(), QSizeF(153.6, 90)); // once the window is expanded
}

void TestOverlayViews::registeredFacesGetTheirServices()
{
    m_views.setDropRow(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("TestRow.qml"))));
    m_views.setCollapsedStrip(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("TestStrip.qml"))));
    make();
    // The root view holds the services as one typed context.
    auto *context = root()->property("services").value<NotchContext *>();
    QVERIFY(context);
    QCOMPARE(context->dropService(), m_drop.get());
    QCOMPARE(context->dragSession(), m_session.get());
    // make() leaves this service unset, and the context passes that on as null.
    QCOMPARE(context->mediaService(), nullptr);
    const QList<QQuickItem *> strips = itemsNamed(root(), QStringLiteral("testStrip"));
    QCOMPARE(strips.size(), 1);
    QCOMPARE(strips[0]->property("cornerRadius").toDouble(), 10.0);
    QCOMPARE(strips[0]->property("screenCount").toInt(), int(QGuiApplication::screens().size()));
    QCOMPARE(strips[0]->property("dropService").value<QObject *>(), m_drop.get());
    QCOMPARE(strips[0]->size(), QSizeF(200, 36));
    // The row is looked up only after the drag has begun, since it is part of the drop face.
    m_session->begin({});
    const QList<QQuickItem *> rows = itemsNamed(root(), QStringLiteral("testRow"));
    QCOMPARE(rows.size(), 1);
    // The row gets the drop service as "service", the strip as "dropService". These names are the
    // contract between the host and a registered view, so a rename has to be made on both sides.
    QCOMPARE(rows[0]->property("service").value<QObject *>(), m_drop.get());
    QCOMPARE(rows[0]->property("session").value<QObject *>(), m_session.get());
}

void TestOverlayViews::quickTogglesFollowTheEnginesAppearance()
{
    // The palette belongs to the whole application and the toggle below changes it, so the last
    // line sets this copy back.
    const QPalette original = QGuiApplication::palette();
    // The desktop prefers dark; the application has not chosen.
    AppAppearance appearance([] { return true; });
    // Attached to the engine before make(), so that it is in place when the views are created.
    AppAppearance::setFor(*m_engine, &appearance);
    m_views.setView(NotchWidgetType::QuickToggle,
                    QUrl(QStringLiteral("qrc:/Brimlet/Widgets/QuickToggleWidgetView.qml")));
    NotchWindowConfig config;
    config.widgets = {NotchWidgetType::QuickToggle, NotchWidgetType::None, NotchWidgetType::None, NotchWidgetType::None,
                      NotchWidgetType::None};
    make(config);
    controllerOf(m_controller.get())->mouseEntered();
    QTRY_COMPARE(itemsNamed(root(), QStringLiteral("appearancePill")).size(), 1);
    QQuickItem *pill = itemsNamed(root(), QStringLiteral("appearancePill")).first();
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Dark"));

    // Climbs from the pill to the nearest item whose "model" property holds a QuickToggleModel. An
    // item without that property, or with a model of another type, yields null and the climb goes
    // on.
    QuickToggleModel *model = nullptr;
    for (QQuickItem *i = pill; i && !model; i = i->parentItem())
        model = qobject_cast<QuickToggleModel *>(i->property("model").value<QObject *>());
    QVERIFY(model);
    model->toggleDarkMode();
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Light"));
    // An override of false is an explicit choice of light; an empty optional would mean no choice,
    // and the desktop's dark would apply again.
    QCOMPARE(appearance.override(), std::optional<bool>(false));
    QVERIFY(!AppAppearance::paletteIsDark(QGuiApplication::palette()));
    QGuiApplication::setPalette(original);
}

void TestOverlayViews::dragDestinationTakesLocalFilesOnly()
{
    make();
    NotchWindow *w = window();
    QVERIFY(w);
    // Sends the event straight to the window, so the session can be checked as soon as this
    // returns. An accepted drag gets no leave event here and stays open for the move further down.
    auto sendEnter = [w](QMimeData *mime) {
        QDragEnterEvent enter(QPoint(100, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        const bool accepted = enter.isAccepted();
        if (!accepted) {
            // Each refused drag ends before the next one starts.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(w, &leave);
        }
        return accepted;
    };
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    sendEnter(&text);
    QVERIFY(!m_session->isDragging());

    // QUrl::isLocalFile() goes by the scheme alone and is true for this URL as well, so refusing
    // it takes a look at the host.
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("file://otherhost/etc/passwd"))});
    sendEnter(&remote);
    QVERIFY(!m_session->isDragging());

    // a.txt is never written to m_dir: the drag is judged by its URL, and the file need not exist.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.txt")))});
    sendEnter(&files);
    QVERIFY(m_session->isDragging());
    QCOMPARE(m_session->draggedFiles().size(), 1);
    QVERIFY(window()->property("visible").toBool());
    QCOMPARE(face()->objectName(), QStringLiteral("face:dropRow"));

    // An enter event alone is not relied on for the hovered action; the move supplies the position
    // it is worked out from.
    QDragMoveEvent move(QPoint(100, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QVERIFY(m_session->hoveredAction().has_value());

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(w, &leave);
    QVERIFY(!m_session->isDragging());
}

void TestOverlayViews::rightClickPopsUpMenu()
{
    make();
    NotchWindow *w = window();
    QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    // The size is compared first because QCOMPARE leaves the function on failure, so first() is
    // never called on an empty list.
    QCOMPARE(m_menuRequests.size(), 1);
    // The event carries window coordinates, while the menu needs a place on the screen, hence the
    // mapping to global ones.
    QCOMPARE(m_menuRequests.first(), w->mapToGlobal(QPoint(20, 10)));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QCOMPARE(m_menuRequests.size(), 1);
}

// Writes images to look at and compares them with nothing; it fails only if a window cannot be
// shown, grown, grabbed or saved.
void TestOverlayViews::snapshots()
{
    // The macro must expand to a string literal, as QStringLiteral accepts nothing else. mkpath()
    // also succeeds when the directory already exists.
    const QString dir = QStringLiteral(BRIMLET_SNAPSHOT_DIR);
    QVERIFY(QDir().mkpath(dir));
    make();
    NotchWindowController *c = controllerOf(m_controller.get());
    NotchWindow *w = window();
    QTRY_VERIFY(w->isExposed());
    auto save = [&](const QString &name) {
        QTest::qWait(450); // let the face's fade end
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QLatin1Char('/') + name));
    };
    save(QStringLiteral("overlay-collapsed.png"));
    c->mouseEntered();
    QTRY_COMPARE(w->geometry().size(), QSize(800, 110));
    save(QStringLiteral("overlay-expanded.png"));
    // The drag begins while the panel is expanded, so this picture has the drop row at that size.
    m_session->begin({});
    save(QStringLiteral("overlay-drop.png"));
}

// The outline as the renderer draws it, over white so that every
// antialiased pixel shows: the path filled at once, while the window grows
// through sizes the pieces cut and sizes they cannot, and after a change of
// radius or colour.
void TestOverlayViews::outlineShapeDrawsThePath()
{
    QQuickView view;
    view.setFlags(Qt::FramelessWindowHint);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    QQmlComponent component(view.engine());
    // The translucent fill shows up pieces that overlap. Over white, green comes to about 0.1 *
    // 0.85 + 0.15 = 0.235, or 60 of 255; a pixel covered twice would drop to about 31, far outside
    // the tolerance of 2.
    component.setData("import QtQuick\nimport Brimlet.App\n"
                      "BottomRoundedShape { radius: 12; color: Qt.rgba(0.8, 0.1, 0.3, 0.85) }\n",
                      QUrl());
    // setParentItem() below sets the visual parent only, so the pointer keeps ownership. Being
    // declared after the view and the component, the shape is destroyed before both.
    std::unique_ptr<QQuickItem> shape(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(shape, qPrintable(component.errorString()));
    shape->setParentItem(view.contentItem());
    view.resize(800, 110);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A failing check returns from this lambda only. The test is marked as failed, but the sizes
    // after it are still tried.
    const auto check = [&](const QSize &size) {
        view.resize(size);
        // The view resizes only a root object it loaded itself, and this shape was created by
        // hand, so it needs its size set explicitly.
        shape->setSize(QSizeF(size));
        QTRY_COMPARE(view.size(), size);
        const QImage shown = view.grabWindow().convertToFormat(QImage::Format_RGB32);
        // grabWindow() returns device pixels, so this holds only at a device pixel ratio of 1,
        // which the pixel by pixel comparison needs too.
        QCOMPARE(shown.size(), size);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        // Radius and colour are read back from the shape, so the reference follows the changes
        // made between checks.
        p.fillPath(bottomRoundedPath(QRectF(QPointF(0, 0), QSizeF(size)), shape->property("radius").toDouble()),
                   shape->property("color").value<QColor>());
        p.end();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = shown.pixel(x, y);
                // Takes the largest difference of the three colour channels. Up to 2 of 255 is
                // allowed for rounding between the two renderers.
                const int diff = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                QVERIFY2(diff <= 2,
                         qPrintable(QStringLiteral("%1×%2, pixel (%3, %4): %5 against %6")
                                        .arg(size.width())
                                        .arg(size.height())
                                        .arg(x)
                                        .arg(y)
                                        .arg(b, 8, 16)
                                        .arg(a, 8, 16)));
            }
        }
    };
    check(QSize(800, 110));
    check(QSize(437, 71));
    // Two corners of radius 12 need 24, one more than this width of 23.
    check(QSize(23, 36)); // corners that overlap: drawn whole
    check(QSize(200, 36));
    shape->setProperty("radius", 10);
    shape->setProperty("color", QColor(Qt::black));
    // The same size as the check before, so the new radius and colour must cause a redraw without
    // help from a resize.
    check(QSize(200, 36));
    // A fractional radius puts the ends of the curves between pixels.
    shape->setProperty("radius", 7.5);
    check(QSize(300, 40));
}

void TestOverlayViews::noticeShowsOverEveryFaceButTheDropRow()
{
    m_views.setNoticeLayer(QUrl(QStringLiteral("qrc:/Brimlet/Widgets/OverlayNoticeLayer.qml")));
    NotchWindowConfig config;
    config.startNotice = QStringLiteral("Monitor connected");
    make(config);
    NotchWindowController *c = controllerOf(m_controller.get());
    NotchWindow *w = window();
    QTRY_VERIFY(w->isExposed());
    // Gives null unless there is exactly one capsule, so a duplicate fails as well as a missing
    // one. All three lookups search again on each call, as QTRY checks need the current item.
    auto capsule = [&] {
        const QList<QQuickItem *> found = itemsNamed(w->trackingView(), QStringLiteral("noticeCapsule"));
        return found.size() == 1 ? found.first() : nullptr;
    };
    auto label = [&] { return itemsNamed(w->trackingView(), QStringLiteral("noticeText")).value(0); };
    auto shown = [&] { return itemsNamed(w->trackingView(), QStringLiteral("notice")).value(0); };
    QVERIFY(capsule() && shown());
    auto sceneRect = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };

    // A new window after a screen change: over the strip, for 3 s.
    QCOMPARE(c->notice()->timer().interval(), 3000);
    QVERIFY(c->notice()->timer().isActive());
    QTRY_COMPARE(shown()->opacity(), 1.0);
    QCOMPARE(label()->property("text").toString(), QStringLiteral("Monitor connected"));
    QRectF r = sceneRect(capsule());
    // The centre of the 200 by 36 window is (100, 18); the capsule may be off by less than 1 each
    // way.
    QVERIFY2(qAbs(r.center().x() - 100) < 1 && qAbs(r.center().y() - 18) < 1, qPrintable(QDebug::toString(r)));

    // A drop's result while the pointer stays over the panel: in the band
    // above the zones, cut to one line.
    c->mouseEntered();
    QTRY_COMPARE(w->geometry().size(), QSize(800, 110));
    // The tags would turn bold if the label took the text as markup, and the 120 extra letters
    // make it too long for one line.
    const QString status =
        QStringLiteral("<b>Zipped</b> 3 file(s) to /home/user/Desktop/") + QString(120, u'x') + QStringLiteral(".zip");
    m_drop->setLastStatus(status);
    // The property keeps the whole string; only the drawing is cut, which "truncated" reports
    // below.
    QTRY_COMPARE(label()->property("text").toString(), status);
    QCOMPARE(label()->property("textFormat").toInt(), int(Qt::PlainText));
    QVERIFY(label()->property("truncated").toBool());
    QCOMPARE(label()->property("lineCount").toInt(), 1);
    r = sceneRect(capsule());
    // The zones begin at y = 20, so the capsule has to fit between 0 and 20. Sideways it keeps 10
    // from both edges of the 800 wide panel, centred on 400.
    QVERIFY2(r.top() >= 0 && r.bottom() <= 20 && r.left() >= 10 && r.right() <= 790 && qAbs(r.center().x() - 400) < 1,
             qPrintable(QDebug::toString(r)));
    QTest::qWait(350);
    const QString dir = QStringLiteral(BRIMLET_SNAPSHOT_DIR);
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(w->grabWindow().save(dir + QStringLiteral("/overlay-expanded-notice.png")));

    // The drop row shows the status itself.
    m_session->begin({});
    // Waits on visibility rather than opacity: under the drop row the notice must not be shown at
    // all.
    QTRY_VERIFY(!shown()->isVisible());
    m_session->end();
    // The drag only hid the notice, so it comes back. The steps since setLastStatus() have to fit
    // into the notice's 3 s, or it would have run out by now.
    QTRY_COMPARE(shown()->opacity(), 1.0);
}

void TestOverlayViews::factoryMayGoBeforeItsControllers()
{
    make();
    NotchWindowController *c = controllerOf(m_controller.get());
    // Only the factory goes; the engine, view table and services it was given live on until
    // cleanup().
    m_factory.reset();
    // The window and its views still work.
    c->mouseEntered();
    QCOMPARE(face()->objectName(), QStringLiteral("face:expanded"));
    m_controller->close();
    // Leaves a null pointer, which cleanup() checks for before closing.
    m_controller.reset();
}

// Unlike a guiless main, this one creates a GUI application object, which windows, screens and
// palettes need.
QTEST_MAIN(TestOverlayViews)
#include "tst_overlayviews.moc"
