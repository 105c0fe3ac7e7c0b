/*
 * Loads Preferences panes one at a time, and the whole Preferences window, over a real manager,
 * works their controls and compares the outcome with the manager, the settings store and the text
 * or pixels shown. Services supplies the temp folder, feed server and platform hooks; PaneView
 * builds a PrefsFixture from them and shows one pane. Tests then look items up by name or type and
 * act through clicks, keys, invoked signals or drag events. The application palette is shared by
 * the tests, so those that darken it put it back.
 */
#include "AppearancePortal.h"
#include "DropActionsPaneState.h"
#include "DropActionsService.h"
#include "GeneralPaneState.h"
#include "LoopbackHttpServer.h"
#include "PermissionsPaneState.h"
#include "PreferencesWindow.h"
#include "PrefsTestSupport.h"
#include "ProcessFetcher.h"
#include "ProfilesPaneState.h"
#include "SymbolGlyphs.h"
#include "Symbols.h"
#include "UpdaterService.h"

#include <QDir>
#include <QFontDatabase>
#include <QMimeData>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>
#include <memory>
#include <string>

// Statically linked QML plugins need this reference by name; otherwise the linker may leave them
// out and the imports in the panes fail at run time.
Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)

namespace {
using W = NotchWidgetType;

// Writes to SNAPSHOT_DIR, so the name "widgets" gives preferences_widgets.png there. The folder is
// made first because QImage::save does not create one. Neither result is checked: a picture that
// cannot be written does not fail a test.
void saveSnapshot(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(SNAPSHOT_DIR));
    image.save(QStringLiteral(SNAPSHOT_DIR "/preferences_") + name + QStringLiteral(".png"));
}

// Every object under `root`, through both the object and the item tree
// (delegates of repeaters and lists are only in the latter).
void collect(QObject *root, const QString &name, QList<QObject *> &found, QSet<QObject *> &seen)
{
    // An item can be the QObject child and the visual child of the same parent, and so be reached
    // twice. Without this set it would be listed twice, and find would take it for two objects and
    // return null.
    if (!root || seen.contains(root))
        return;
    seen.insert(root);
    if (root->objectName() == name)
        found << root;
    for (QObject *child : root->children())
        collect(child, name, found, seen);
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            collect(child, name, found, seen);
    }
}

// The one live object with this name under `root`.
template<typename T = QQuickItem>
T *find(QObject *root, const QString &name)
{
    // Two matches give null just as none does. Names that repeat, such as "slider" or
    // "valueLabel", therefore have to be searched for from their own row and not from the root.
    // The type filter comes after the name, so an object of the same name but another type does
    // not count.
    QList<QObject *> found;
    QSet<QObject *> seen;
    collect(root, name, found, seen);
    QList<T *> typed;
    for (QObject *o : found) {
        if (auto *t = qobject_cast<T *>(o))
            typed << t;
    }
    return typed.size() == 1 ? typed.first() : nullptr;
}

// The one object of type T under `root`, through both trees.
template<typename T>
T *findType(QObject *root)
{
    // Follows the same rule as find: null unless exactly one object matches. The tests use it to
    // reach a pane's state object, for which they have a type but no object name. The walk is held
    // in a std::function because the lambda has to call itself.
    QList<T *> found;
    QSet<QObject *> seen;
    std::function<void(QObject *)> walk = [&](QObject *o) {
        if (!o || seen.contains(o))
            return;
        seen.insert(o);
        if (auto *t = qobject_cast<T *>(o))
            found << t;
        for (QObject *child : o->children())
            walk(child);
        if (auto *item = qobject_cast<QQuickItem *>(o)) {
            for (QQuickItem *child : item->childItems())
                walk(child);
        }
    };
    walk(root);
    return found.size() == 1 ? found.first() : nullptr;
}

// Lightness of a colour, 0...255.
int lightness(QRgb rgb)
{
    // This is the lightness of the HSL model: black gives 0 and white 255. The alpha of the pixel
    // is ignored, as QColor drops it when made from a QRgb.
    return QColor(rgb).lightness();
}

// The pixel at an item's point, in a grab of its window.
QRgb pixelAt(const QImage &image, QQuickItem *item, QPointF local)
{
    // Scene coordinates serve as pixel positions unchanged, which needs a grab at a device pixel
    // ratio of 1. The local point may lie outside the item, as with a negative y just above it,
    // but must fall inside the image.
    const QPoint p = item->mapToScene(local).toPoint();
    return image.pixel(p);
}

// The sidebar is one colour from top to bottom, rows and gaps alike;
// only the selected row stands out.
void verifySidebarIsOneColour(const QImage &image, QQuickItem *root)
{
    QQuickItem *column = find(root, QStringLiteral("sidebarColumn"));
    QVERIFY(column);
    QQuickItem *first = find(root, QStringLiteral("section_General"));
    QQuickItem *last = find(root, QStringLiteral("section_About"));
    QQuickItem *unselected = find(root, QStringLiteral("section_Widgets"));
    QVERIFY(first && last && unselected);
    const qreal right = column->width() - 6;
    const QRgb top = pixelAt(image, column, {right, 2});
    // The top sample is taken at y = 2 of the column. If the first row reached up that far, the
    // sample would show the row and not the bare sidebar, and the comparisons would rest on the
    // wrong colour.
    QVERIFY2(first->mapToItem(column, QPointF(0, 0)).y() > 2, "the first row starts below the sample point");
    // Twenty pixels under the last row's lower edge: if that row starts at y = 200 and is 30 high,
    // the sample is at y = 250.
    const QRgb below = pixelAt(image, column, {right, last->mapToItem(column, QPointF(0, last->height())).y() + 20});
    const QRgb bottom = pixelAt(image, column, {right, column->height() - 3});
    // Widgets must not be the selected section when this runs, or the sample would hit the
    // selection's fill. It is taken 6 pixels from the row's right edge, halfway down.
    const QRgb row = pixelAt(image, unselected, {unselected->width() - 6, unselected->height() / 2});
    QCOMPARE(QColor(below), QColor(top));
    QCOMPARE(QColor(bottom), QColor(top));
    QCOMPARE(QColor(row), QColor(top));
}

// Signals are meta-methods, so invokeMethod can emit one by name; this form fits signals without
// arguments. In the same thread the handlers have run before it returns, so the next line can
// check their effect. A null object or an unknown signal gives false, which lets a QVERIFY around
// the call also catch an item that was not found. Unlike a mouse click it does not test whether
// the item can be hit.
bool emitSignal(QObject *object, const char *signal)
{
    return object && QMetaObject::invokeMethod(object, signal);
}

// Everything the panes reach: a manager with a drop service over a temp
// desktop and an update checker over a loopback feed.
struct Services {
    // The services made by factory() point into this object, and its lambdas capture it, so it has
    // to outlive the fixture built from it.
    QTemporaryDir desktop;
    LoopbackHttpServer server;
    ProcessFetcher fetcher{QStringLiteral(BRIMLET_FETCH_HELPER)};
    // What the folder dialog returns. While it is empty the dialog counts as cancelled.
    QString chosenFolder;
    // Off: built without an update feed.
    bool withFeed = true;

    // The server has to listen before factory()'s lambda runs, since that builds the feed address
    // from baseUrl().
    Services() { server.listen(); }

    PrefsFixture::ServicesFactory factory()
    {
        // withFeed is read when the fixture calls this lambda, not when factory() is called. A
        // change made after the fixture exists no longer reaches the updater.
        return [this](SettingsStore &store, QObject *owner) {
            NotchServices s;
            s.dropService = new DropActionsService(&store, desktop.path(), DropActionBackends{}, owner);
            UpdaterService::Options o;
            if (withFeed)
                o.feedUrl = QUrl(server.baseUrl().toString() + QStringLiteral("/feed.json"));
            o.shortVersion = QStringLiteral("1.0");
            o.allowLoopbackHttp = true;
            // Two seconds lie well within the 5 seconds a QTRY_ macro waits by default, so a check
            // that gets no reply can end before the test gives up on it.
            o.timeoutMs = 2000;
            s.updaterService = new UpdaterService(store, o, &fetcher, owner);
            return s;
        };
    }
    PreferencesContext::Platform platform()
    {
        PreferencesContext::Platform p;
        // Reads the member on each call, so a test can choose another folder while the pane is
        // already open.
        p.chooseFolder = [this] { return chosenFolder; };
        // Nothing here creates this folder. The permissions test relies on that: its first row
        // reads "Not requested" and offers to create the folder.
        p.calendarRoot = desktop.filePath(QStringLiteral("calendars"));
        // Only the Notifications page has a command. The nullopt for other pages is what lets the
        // permissions test see a row without a settings button.
        p.settingsCommand = [](SettingsLauncher::Page page) -> std::optional<QStringList> {
            if (page == SettingsLauncher::Page::Notifications)
                return QStringList{QStringLiteral("/usr/bin/settings-tool"), QStringLiteral("notifications")};
            return std::nullopt;
        };
        // Does nothing, so that no settings program is started from a test.
        p.openSettings = [](const QStringList &) {};
        return p;
    }
};

// One pane alone in a window, over a real manager.
struct PaneView {
    // Members are destroyed from last to first: the view with its QML goes before the fixture
    // whose context it uses, and the fixture before the services it was built on.
    Services services;
    std::unique_ptr<PrefsFixture> fixture;
    QQuickView view;

    explicit PaneView(const QString &pane, QSize size = QSize(640, 720),
                      const std::function<void(Services &)> &setUp = {})
    {
        // Has to come before the fixture is made, because the factory reads the settings changed
        // here, such as withFeed, during that construction.
        if (setUp)
            setUp(services);
        fixture = std::make_unique<PrefsFixture>(services.factory(), services.platform());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // setSource creates the root object at once, so the import path and the context property
        // must be in place before it.
        view.setInitialProperties({{QStringLiteral("context"), QVariant::fromValue(fixture->context.get())}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Under the pane, the window's colour, as the Preferences window paints it.
        view.setColor(QGuiApplication::palette().color(QPalette::Window));
        view.resize(size);
        // The pane's name is the name of its QML file: "AboutPane" loads
        // qrc:/Brimlet/Preferences/AboutPane.qml.
        view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/Preferences/") + pane + QStringLiteral(".qml")));
        view.show();
    }
    bool ok()
    {
        // Loading is checked first: with a QML error there is no root object to search, and
        // errors() holds the reason. The wait for exposure can also fail, by running out of time.
        if (view.status() != QQuickView::Ready || !view.rootObject() || !QTest::qWaitForWindowExposed(&view))
            return false;
        // Layouts settle in the first frames.
        QTest::qWait(30);
        return true;
    }
    QString errors() const { return view.errors().isEmpty() ? QString() : view.errors().first().toString(); }
    NotchManager &manager() { return *fixture->manager; }
    QQuickItem *item(const QString &name) { return find(view.rootObject(), name); }
    template<typename T>
    T *state()
    {
        return findType<T>(view.rootObject());
    }
    void snapshot(const QString &name)
    {
        // Gives changes made just before a chance to be laid out and drawn.
        QTest::qWait(50);
        saveSnapshot(view.grabWindow(), name);
    }
    QPointF centerOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }

    // A drag from another application, entering and dropping text on `item`.
    bool dropText(QQuickItem *item, const QString &text, bool *targetedWhileOver = nullptr, QQuickItem *zone = nullptr)
    {
        QMimeData mime;
        mime.setText(text);
        const QPointF pos = centerOf(item);
        // Qt Quick chooses the receiving drop area on the enter event, so a move or drop without
        // it would reach nobody. The events are sent, not posted: each is handled before sendEvent
        // returns, while mime is still alive on the stack.
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &enter);
        QDragMoveEvent move(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        // Has to be read between move and drop, as the drop ends the targeting.
        if (targetedWhileOver && zone)
            *targetedWhileOver = zone->property("isTargeted").toBool();
        QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &drop);
        // Tells that the drop was accepted, not that the text was of use: "Weather" is accepted
        // and still leaves the zone as it was.
        return drop.isAccepted();
    }
};
} // namespace

class TestPreferencesViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // addApplicationFont returns -1 when the font cannot be loaded; symbols would then be drawn
    // without it and their checks would say nothing.
    void initTestCase() { QVERIFY(QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0); }
    // Qt Test forgets these patterns after each test function, so they are set here and not once
    // in initTestCase.
    void init()
    {
        // Any QML warning from the views is a bug, wherever it comes from.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
    }

    void symbolsRenderAsOneGlyph_data()
    {
        QTest::addColumn<QString>("symbol");
        // Each name is also the tag of its row, so a failure names the symbol.
        for (const char *name :
             {"gearshape", "rectangle.3.group", "person.2.fill", "tray.and.arrow.down.fill", "lock.shield",
              "info.circle", "bell", "pencil", "trash", "plus.circle", "plus", "xmark", "circle", "checkmark",
              "checkmark.circle.fill", "calendar", "checklist", "wave.3.right", "rectangle.topthird.inset.filled"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void symbolsRenderAsOneGlyph()
    {
        QFETCH(QString, symbol);
        QVERIFY(symbolRendersAsOneGlyph(symbol));
    }

    void windowAndSections()
    {
        Services services;
        PrefsFixture f(services.factory());
        PreferencesContext::Platform platform = services.platform();
        auto item = std::make_unique<FakeLoginItem>();
        // The raw pointer is taken before the item is moved into the platform, and the platform
        // into the window. It is used further down to change the login state behind the window's
        // back, which works only while the window lives.
        FakeLoginItem *login = item.get();
        platform.loginItem = std::move(item);
        PreferencesWindow window(f.manager.get(), std::move(platform));
        QCOMPARE(window.windowTitle(), QStringLiteral("Brimlet Preferences"));
        QCOMPARE(window.minimumSize(), QSize(720, 620));
        QCOMPARE(window.size(), QSize(820, 740));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QQuickWidget *quick = window.quickWidget();
        QCOMPARE(quick->status(), QQuickWidget::Ready);
        QQuickItem *root = quick->rootObject();
        QVERIFY(root);

        QCOMPARE(root->property("selection").toString(), QStringLiteral("General"));
        QCOMPARE(find(root, QStringLiteral("navigationTitle"))->property("text").toString(), QStringLiteral("General"));
        QVERIFY(find(root, QStringLiteral("GeneralPane")));
        QTest::qWait(50);
        saveSnapshot(quick->grabFramebuffer(), QStringLiteral("window_general"));
        // General is the selected section at this point, so the Widgets row that is sampled is an
        // unselected one.
        verifySidebarIsOneColour(quick->grabFramebuffer(), root);

        // Clicking a sidebar row selects its section.
        QQuickItem *row = find(root, QStringLiteral("section_Permissions"));
        QVERIFY(row);
        QVERIFY(emitSignal(row, "clicked"));
        QCOMPARE(root->property("selection").toString(), QStringLiteral("Permissions"));
        QCOMPARE(find(root, QStringLiteral("navigationTitle"))->property("text").toString(),
                 QStringLiteral("Permissions"));
        // The old pane may go away only on a later turn of the event loop, so its absence is
        // waited for and not checked at once.
        QTRY_VERIFY(!find(root, QStringLiteral("GeneralPane")));
        auto *permissions = findType<PermissionsPaneState>(root);
        QVERIFY(permissions);
        QTRY_COMPARE(permissions->status(PermissionsPaneState::NotificationsRow),
                     PermissionsPaneState::PermStatus::Denied);

        // Each selection makes its pane afresh.
        QPointer<PermissionsPaneState> first(permissions);
        root->setProperty("selection", QStringLiteral("General"));
        QTRY_VERIFY(first.isNull());
        login->registered = true;
        root->setProperty("selection", QStringLiteral("Permissions"));
        // No waiting may come between the selection and the check for Checking: once the event
        // loop runs, the answer can arrive and replace it.
        auto *again = findType<PermissionsPaneState>(root);
        QVERIFY(again);
        // Asked afresh: nothing of the first pane's answers is shown.
        QCOMPARE(again->status(PermissionsPaneState::NotificationsRow), PermissionsPaneState::PermStatus::Checking);
        QTRY_COMPARE(again->status(PermissionsPaneState::NotificationsRow), PermissionsPaneState::PermStatus::Denied);
        // The login item changed outside shows on the next General pane.
        QPointer<PermissionsPaneState> second(again);
        root->setProperty("selection", QStringLiteral("General"));
        QTRY_VERIFY(second.isNull());
        auto *general = findType<GeneralPaneState>(root);
        QVERIFY(general);
        QVERIFY(general->launchAtLogin());

        // A half-typed profile name is lost when another section is chosen.
        root->setProperty("selection", QStringLiteral("Profiles"));
        // Also a QPointer, so the same variable first shows that the old state is gone and then
        // takes the new one.
        QPointer<ProfilesPaneState> profiles(findType<ProfilesPaneState>(root));
        QVERIFY(profiles);
        profiles->setShowNew(true);
        profiles->setNewName(QStringLiteral("Half"));
        root->setProperty("selection", QStringLiteral("About"));
        QTRY_VERIFY(profiles.isNull());
        root->setProperty("selection", QStringLiteral("Profiles"));
        profiles = findType<ProfilesPaneState>(root);
        QVERIFY(profiles);
        QCOMPARE(profiles->newName(), QString());
        QVERIFY(!profiles->showNew());

        // Closing says so and tells the section shown; the next window (in
        // the next Preferences process) opens on the section it is given.
        root->setProperty("selection", QStringLiteral("Permissions"));
        QSignalSpy closed(&window, &PreferencesWindow::closed);
        window.close();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(window.selection(), QStringLiteral("Permissions"));
        // A section title that does not exist falls back to General.
        PreferencesWindow unknown(f.manager.get(), services.platform(), QStringLiteral("Nowhere"));
        QCOMPARE(unknown.selection(), QStringLiteral("General"));
        PreferencesWindow next(f.manager.get(), services.platform(), window.selection());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        // From here on quick and root belong to the second window.
        quick = next.quickWidget();
        QCOMPARE(quick->status(), QQuickWidget::Ready);
        root = quick->rootObject();
        QCOMPARE(root->property("selection").toString(), QStringLiteral("Permissions"));
        QCOMPARE(find(root, QStringLiteral("navigationTitle"))->property("text").toString(),
                 QStringLiteral("Permissions"));
        auto *reopened = findType<PermissionsPaneState>(root);
        QVERIFY(reopened);
        QTRY_COMPARE(reopened->status(PermissionsPaneState::NotificationsRow),
                     PermissionsPaneState::PermStatus::Denied);

        // Spaces are taken out of the title for the file name, so a title of two words gives one
        // word after "window_". The wait lets the new pane be drawn before the grab.
        for (const QString &section : f.context->sectionTitles()) {
            root->setProperty("selection", section);
            QTest::qWait(50);
            saveSnapshot(quick->grabFramebuffer(),
                         QStringLiteral("window_") + QString(section).remove(QLatin1Char(' ')));
        }
        // The same in the desktop's dark appearance.
        const QPalette light = QGuiApplication::palette();
        QGuiApplication::setPalette(AppearancePortal::paletteFor(AppearancePortal::ColorScheme::Dark, light));
        for (const QString &section : f.context->sectionTitles()) {
            root->setProperty("selection", section);
            QTest::qWait(50);
            saveSnapshot(quick->grabFramebuffer(),
                         QStringLiteral("window_dark_") + QString(section).remove(QLatin1Char(' ')));
        }
        // The last section of the loop is still selected here; the check needs that to be any but
        // Widgets.
        verifySidebarIsOneColour(quick->grabFramebuffer(), root);
        QGuiApplication::setPalette(light);
    }

    void generalPane()
    {
        PaneView p(QStringLiteral("GeneralPane"));
        QVERIFY2(p.ok(), qPrintable(p.errors()));

        QQuickItem *enabled = p.item(QStringLiteral("enabledSwitch"));
        QVERIFY(enabled);
        QVERIFY(enabled->property("checked").toBool());
        // A real click at the centre, so it also shows that the switch can be hit. The result must
        // be in the manager and in the store.
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(enabled).toPoint());
        QVERIFY(!p.manager().isEnabled());
        QCOMPARE(p.fixture->store.boolValue(QStringLiteral("isEnabled")), std::optional<bool>(false));

        // A failed registration puts the switch back at the real status.
        p.fixture->loginItem->registerOk = false;
        QQuickItem *launch = p.item(QStringLiteral("launchSwitch"));
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(launch).toPoint());
        // The click asks for registration, is refused, and an unregister call follows; the switch
        // must end in the off position.
        QCOMPARE(p.fixture->loginItem->calls, (QStringList{QStringLiteral("register"), QStringLiteral("unregister")}));
        QVERIFY(!launch->property("checked").toBool());
        p.fixture->loginItem->registerOk = true;
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(launch).toPoint());
        QVERIFY(launch->property("checked").toBool());
        QVERIFY(p.fixture->loginItem->registered);

        // A slider move goes through the manager's setter.
        QQuickItem *widthRow = p.item(QStringLiteral("widthSlider"));
        auto *slider = find(widthRow, QStringLiteral("slider"));
        QVERIFY(slider);
        // A slider sends moved for the user's moves only, so after setting the value from code the
        // signal is sent by hand.
        slider->setProperty("value", 200.6);
        QVERIFY(emitSignal(slider, "moved"));
        // The manager and the store keep 200.6 as it is. Only the label rounds, to "201 pt".
        QCOMPARE(p.manager().notchWidth(), 200.6);
        QCOMPARE(p.fixture->store.number(QStringLiteral("notchWidth")), std::optional<double>(200.6));
        QCOMPARE(find(widthRow, QStringLiteral("valueLabel"))->property("text").toString(), QStringLiteral("201 pt"));

        // One caption column: the four tracks start and end at the same x.
        QQuickItem *widthTrack = find(widthRow, QStringLiteral("slider"));
        // Compared in scene coordinates, because each track has a different row as its parent.
        for (const char *row : {"heightSlider", "radiusSlider", "paddingSlider"}) {
            QQuickItem *track = find(p.item(QLatin1String(row)), QStringLiteral("slider"));
            QVERIFY(track);
            QCOMPARE(track->mapToScene(QPointF(0, 0)).x(), widthTrack->mapToScene(QPointF(0, 0)).x());
            QCOMPARE(track->width(), widthTrack->width());
        }

        // Back to a round width for the preview, which shows 200 as 110, a scale of 0.55. At that
        // scale the 19.8 below stands for a height of 36; it is compared with qFuzzyCompare
        // because such products are not exact in binary.
        p.manager().setNotchWidth(200);
        QQuickItem *notch = find(p.item(QStringLiteral("preview")), QStringLiteral("notch"));
        QVERIFY(notch);
        QCOMPARE(notch->width(), 110.0);
        QVERIFY(qFuzzyCompare(notch->height(), 19.8));
        QCOMPARE(notch->y(), 0.0);
        p.snapshot(QStringLiteral("general"));
    }

    // A switch that is off stands out from its panel in light and dark.
    void switchOffIsVisible_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void switchOffIsVisible()
    {
        QFETCH(bool, dark);
        // The palette has to be changed before PaneView is made, as its constructor reads the
        // window colour from it.
        const QPalette original = QGuiApplication::palette();
        if (dark)
            QGuiApplication::setPalette(AppearancePortal::paletteFor(AppearancePortal::ColorScheme::Dark, original));
        PaneView p(QStringLiteral("GeneralPane"));
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        QQuickItem *launch = p.item(QStringLiteral("launchSwitch"));
        QVERIFY(!launch->property("checked").toBool());
        QQuickItem *track = find(launch, QStringLiteral("track"));
        QVERIFY(track);
        const QImage image = p.view.grabWindow();
        // The track's right half (the knob sits left) against the panel just beside it.
        const QRgb off = pixelAt(image, track, {track->width() * 0.75, track->height() / 2});
        const QRgb panel = pixelAt(image, track, {track->width() * 0.75, -3});
        // The difference counts in either direction, so one limit serves both appearances: 200
        // against 235 differs by 35 and passes, 200 against 220 differs by 20 and fails.
        QVERIFY2(std::abs(lightness(off) - lightness(panel)) >= 30,
                 qPrintable(QStringLiteral("track %1 on panel %2").arg(QColor(off).name(), QColor(panel).name())));
        p.snapshot(dark ? QStringLiteral("general_dark") : QStringLiteral("general_light"));
        QGuiApplication::setPalette(original);
    }

    void widgetsPane()
    {
        PaneView p(QStringLiteral("WidgetsPane"), QSize(640, 760));
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        // allCases() includes None, for which the palette must have no tile; for the other kinds
        // there has to be exactly one.
        for (const W kind : NotchWidgetTypes::allCases()) {
            const QString name = QStringLiteral("palette_") + NotchWidgetTypes::rawValue(kind);
            QCOMPARE(p.item(name) != nullptr, kind != W::None);
        }

        // Text dropped from another application: exactly a raw kind sets the zone.
        QQuickItem *center = p.item(QStringLiteral("zone2"));
        QQuickItem *tile = find(center, QStringLiteral("zoneTile"));
        QVERIFY(tile);
        bool targeted = false;
        // The zone has to be targeted while the drag is over its tile and no longer after the
        // drop.
        const bool accepted = p.dropText(tile, QStringLiteral("clock"), &targeted, center);
        QVERIFY(targeted);
        QVERIFY(accepted);
        QVERIFY(!center->property("isTargeted").toBool());
        QTRY_COMPARE(p.manager().centerWidget(), W::Clock);
        QCOMPARE(find(center, QStringLiteral("zoneKindName"))->property("text").toString(), QStringLiteral("Clock"));
        // The raw kind is in lower case, so the capital letter makes this an unknown kind.
        QVERIFY(p.dropText(tile, QStringLiteral("Weather")));
        // The zone can change a little after the drop. Without this wait the comparison would pass
        // before a wrong change had a chance to show.
        QTest::qWait(20);
        QCOMPARE(p.manager().centerWidget(), W::Clock);
        // "none" is a raw kind too, so this drop empties the zone.
        QVERIFY(p.dropText(tile, QStringLiteral("none")));
        QTRY_COMPARE(p.manager().centerWidget(), W::None);

        // Clear Zone.
        QQuickItem *farRight = p.item(QStringLiteral("zone4"));
        // The zone is filled first, so that clearing it makes a difference that can be seen.
        p.manager().setFarRightWidget(W::Clock);
        // Searched for as a plain QObject, so it is found whether or not it is a visual item.
        QObject *clear = find<QObject>(farRight, QStringLiteral("clearZone"));
        QVERIFY(emitSignal(clear, "triggered"));
        QCOMPARE(p.manager().farRightWidget(), W::None);

        // Widths: the slider snaps to its grid, Reset writes all five.
        QQuickItem *leftWidth = p.item(QStringLiteral("width1"));
        auto *slider = find(leftWidth, QStringLiteral("slider"));
        QCOMPARE(slider->property("stepSize").toDouble(), 0.05);
        // 1.7499999 divided by the step of 0.05 is just under 35 steps; snapped to 35 it gives
        // 1.75 exactly. The label has one decimal and shows 1.8.
        slider->setProperty("value", 1.7499999);
        QVERIFY(emitSignal(slider, "moved"));
        QCOMPARE(p.manager().leftZoneWidth(), 1.75);
        QCOMPARE(find(leftWidth, QStringLiteral("valueLabel"))->property("text").toString(),
                 QStringLiteral("1.8\u00d7"));
        p.manager().setLeftZoneWidth(0.3);
        QCOMPARE(find(leftWidth, QStringLiteral("valueLabel"))->property("text").toString(),
                 QStringLiteral("0.3\u00d7"));
        // The left width was 0.3 just before, so 1.0 shows that Reset wrote it. The far-right
        // width is read from the store, which shows that Reset also writes a zone whose slider was
        // not touched.
        QVERIFY(emitSignal(p.item(QStringLiteral("resetButton")), "clicked"));
        QCOMPARE(p.manager().leftZoneWidth(), 1.0);
        QCOMPARE(p.fixture->store.number(QStringLiteral("farRightZoneWidth")), std::optional<double>(1.0));

        // The scroll bar draws over nothing: not the value labels, not the far-right tile.
        QQuickItem *bar = p.item(QStringLiteral("verticalBar"));
        // The bar must really be there and have a width, or the three comparisons below would
        // prove nothing. Right edges are measured in scene coordinates, as the items have
        // different parents.
        QVERIFY(bar && bar->isVisible() && bar->width() > 0);
        const qreal barLeft = bar->mapToScene(QPointF(0, 0)).x();
        const auto rightEdge = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width(), 0)).x(); };
        QVERIFY(rightEdge(find(p.item(QStringLiteral("width4")), QStringLiteral("valueLabel"))) <= barLeft);
        QVERIFY(rightEdge(find(p.item(QStringLiteral("zone4")), QStringLiteral("zoneTile"))) <= barLeft);
        QVERIFY(rightEdge(p.item(QStringLiteral("palette_dropActions"))) <= barLeft);
        p.snapshot(QStringLiteral("widgets"));
    }

    void profilesPane()
    {
        PaneView p(QStringLiteral("ProfilesPane"));
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        // Becomes row 4, after the four profiles that are there from the start, and is the active
        // one. The markup in its name shows later whether the label prints tags as text.
        p.manager().saveCurrentAsProfile(QStringLiteral("<b>Mine</b>"));
        QTRY_VERIFY(p.item(QStringLiteral("profileRow4")));
        // An item that does not exist counts as not visible, so a row may either hide a button or
        // leave it out.
        const auto visible = [&](int row, const char *name) {
            QQuickItem *item = find(p.item(QStringLiteral("profileRow%1").arg(row)), QLatin1String(name));
            return item && item->isVisible();
        };
        for (int row = 0; row < 4; ++row) {
            QVERIFY(!visible(row, "renameButton"));
            QVERIFY(!visible(row, "deleteButton"));
            QVERIFY(visible(row, "applyButton"));
        }
        // The saved one is active: no Apply, but its edit buttons.
        QVERIFY(!visible(4, "applyButton"));
        QVERIFY(visible(4, "renameButton"));
        QVERIFY(visible(4, "deleteButton"));
        QQuickItem *name = find(p.item(QStringLiteral("profileRow4")), QStringLiteral("profileName"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("<b>Mine</b>"));
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));

        // Rename through the field and Return.
        QVERIFY(emitSignal(find(p.item(QStringLiteral("profileRow4")), QStringLiteral("renameButton")), "clicked"));
        QVERIFY(visible(4, "editField"));
        QQuickItem *field = find(p.item(QStringLiteral("profileRow4")), QStringLiteral("editField"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("<b>Mine</b>"));
        // Text set from code does not send textEdited, so it is sent by hand, followed by the
        // accepted that Return would send.
        field->setProperty("text", QStringLiteral("Desk"));
        QVERIFY(emitSignal(field, "textEdited"));
        QVERIFY(emitSignal(field, "accepted"));
        QCOMPARE(p.manager().profiles().at(4).name, QStringLiteral("Desk"));
        QVERIFY(!visible(4, "editField"));

        // One row height, whether a row shows "Apply", the edit buttons or the field.
        const qreal rowHeight = p.item(QStringLiteral("profileRow0"))->height();
        QVERIFY(rowHeight > 0);
        QCOMPARE(p.item(QStringLiteral("profileRow4"))->height(), rowHeight);
        QVERIFY(emitSignal(find(p.item(QStringLiteral("profileRow4")), QStringLiteral("renameButton")), "clicked"));
        QCOMPARE(p.item(QStringLiteral("profileRow4"))->height(), rowHeight);
        QVERIFY(find(p.item(QStringLiteral("profileRow4")), QStringLiteral("editField"))->hasActiveFocus());
        QVERIFY(emitSignal(find(p.item(QStringLiteral("profileRow4")), QStringLiteral("doneButton")), "clicked"));

        // Opening the save form puts the typing into its field; Save stays
        // off until something is typed.
        p.view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&p.view));
        QQuickItem *showNew = p.item(QStringLiteral("showNewButton"));
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(showNew).toPoint());
        QQuickItem *save = p.item(QStringLiteral("saveButton"));
        QVERIFY(save->isVisible());
        QVERIFY(!save->isEnabled());
        QQuickItem *newName = p.item(QStringLiteral("newNameField"));
        QVERIFY(newName->hasActiveFocus());
        for (const char c : std::string("Travel"))
            QTest::keyClick(&p.view, c);
        QCOMPARE(newName->property("text").toString(), QStringLiteral("Travel"));
        QVERIFY(save->isEnabled());
        p.snapshot(QStringLiteral("profiles"));
        QVERIFY(emitSignal(save, "clicked"));
        QCOMPARE(p.manager().profileNames().last(), QStringLiteral("Travel"));
        // Four first profiles and "Desk" take the indexes 0 to 4, so "Travel" gets 5 and becomes
        // active on saving.
        QCOMPARE(p.manager().activeProfileIndex(), 5);
        QTRY_VERIFY(p.item(QStringLiteral("profileRow5")));
        QVERIFY(!visible(5, "applyButton"));

        QVERIFY(emitSignal(find(p.item(QStringLiteral("profileRow0")), QStringLiteral("applyButton")), "clicked"));
        QCOMPARE(p.manager().activeProfileIndex(), 0);
        // Another profile was applied just before, so the one deleted is not active. Of six
        // profiles five remain.
        QVERIFY(emitSignal(find(p.item(QStringLiteral("profileRow4")), QStringLiteral("deleteButton")), "clicked"));
        QCOMPARE(p.manager().profileNames().size(), 5);
    }

    void dropActionsPane()
    {
        PaneView p(QStringLiteral("DropActionsPane"), QSize(640, 900));
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        DropActionsService &service = *p.manager().dropService();
        // Finds the switch anew for each use, since a change of the enabled actions may rebuild
        // the rows and leave an old pointer dangling.
        const auto toggle = [&](const QString &raw) {
            return find(p.item(QStringLiteral("action_") + raw), QStringLiteral("toggle"));
        };
        QVERIFY(toggle(QStringLiteral("zip"))->property("checked").toBool());
        QVERIFY(!toggle(QStringLiteral("shelf"))->property("checked").toBool());

        // Zip off and on again moves it to the end.
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(toggle(QStringLiteral("zip"))).toPoint());
        QVERIFY(!toggle(QStringLiteral("zip"))->property("checked").toBool());
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(toggle(QStringLiteral("zip"))).toPoint());
        // Switching off takes Zip out and leaves SendToDevice and Unzip; switching on appends it,
        // so the order of this list matters and not only its members.
        QCOMPARE(service.settings()->enabledActions(),
                 (QList<DropActionID>{DropActionID::SendToDevice, DropActionID::Unzip, DropActionID::Zip}));
        QVERIFY(toggle(QStringLiteral("zip"))->property("checked").toBool());

        // Folders: a cancelled dialog changes nothing.
        QQuickItem *copy = p.item(QStringLiteral("copyPicker"));
        const QString before = service.settings()->copyFolder();
        // chosenFolder is still empty, so this choice counts as cancelled.
        QVERIFY(emitSignal(copy, "choose"));
        QCOMPARE(service.settings()->copyFolder(), before);
        // The path is only stored and shown, and the folder is never created. Of the path the
        // label shows just the last part, with its tag as plain text.
        p.services.chosenFolder = p.services.desktop.filePath(QStringLiteral("Out <i>box"));
        QVERIFY(emitSignal(copy, "choose"));
        QCOMPARE(service.settings()->copyFolder(), p.services.chosenFolder);
        QQuickItem *label = find(copy, QStringLiteral("folderName"));
        QCOMPARE(label->property("text").toString(), QStringLiteral("Out <i>box"));
        QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));

        // Format segments.
        QVERIFY(p.item(QStringLiteral("format_PNG"))->property("highlighted").toBool());
        // The segment is called JPEG, but the value written is "jpg".
        QVERIFY(emitSignal(p.item(QStringLiteral("format_JPEG")), "clicked"));
        QCOMPARE(service.settings()->imageConvertFormat(), QStringLiteral("jpg"));
        QVERIFY(p.item(QStringLiteral("format_JPEG"))->property("highlighted").toBool());
        QVERIFY(!p.item(QStringLiteral("format_PNG"))->property("highlighted").toBool());
        // The segments match the stored value exactly: "jpeg" is not "jpg", so none of the four is
        // highlighted.
        service.settings()->setImageConvertFormat(QStringLiteral("jpeg"));
        for (const char *segment : {"format_PNG", "format_JPEG", "format_TIFF", "format_BMP"})
            QVERIFY(!p.item(QLatin1String(segment))->property("highlighted").toBool());
        // The chosen segment is filled with the accent colour, the others are not.
        service.settings()->setImageConvertFormat(QStringLiteral("tiff"));
        const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
        const auto fill = [&](const char *segment) {
            return find(p.item(QLatin1String(segment)), QStringLiteral("segmentBackground"))
                ->property("color")
                .value<QColor>();
        };
        QCOMPARE(fill("format_TIFF"), accent);
        QVERIFY(fill("format_PNG") != accent);

        // The last section keeps a margin above the window's bottom edge.
        auto *page = qobject_cast<QQuickItem *>(p.view.rootObject());
        QQuickItem *column = p.item(QStringLiteral("formColumn"));
        // A column that starts at y = 20 and is 800 high needs a content height of at least 836.
        QVERIFY(page->property("contentHeight").toReal() >= column->y() + column->height() + 16);
        p.snapshot(QStringLiteral("dropactions"));
    }

    void permissionsPane()
    {
        PaneView p(QStringLiteral("PermissionsPane"));
        // Only the status is checked here. ok() waits, and the answers could arrive meanwhile and
        // replace "Checking…", so it is called after that text has been read.
        QCOMPARE(p.view.status(), QQuickView::Ready);
        const auto rowItem = [&](int row, const char *name) {
            return find(p.item(QStringLiteral("permRow%1").arg(row)), QLatin1String(name));
        };
        const auto badge = [&](int row) { return rowItem(row, "badge")->property("text").toString(); };
        const auto button = [&](int row) { return rowItem(row, "actionButton"); };
        // Shown, the pane asks at once; each row says so until its answer.
        QCOMPARE(badge(3), QStringLiteral("Checking…"));
        QVERIFY(!button(3)->isVisible());
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        QTRY_COMPARE(badge(3), QStringLiteral("Denied"));
        QTRY_COMPARE(badge(0), QStringLiteral("Not requested"));
        // Holds in a session without a notification server, which is also why the badge reads
        // "Denied".
        QCOMPARE(rowItem(3, "hint")->property("text").toString(),
                 QStringLiteral("No notification server is running. Start your desktop's notification service."));
        QVERIFY(rowItem(3, "hint")->isVisible());
        // A button only where the desktop has a settings page for it.
        QVERIFY(button(3)->isVisible());
        QCOMPARE(button(3)->property("text").toString(), QStringLiteral("Open Settings"));
        QVERIFY(!button(2)->isVisible());
        QCOMPARE(button(0)->property("text").toString(), QStringLiteral("Create Folder"));
        QVERIFY(button(0)->isVisible());
        // The hint wraps inside the row, clear of the badge.
        QQuickItem *hint = rowItem(2, "hint");
        QQuickItem *badgeItem = rowItem(2, "badge");
        // Right edge of the hint against left edge of the badge, both in scene coordinates.
        QVERIFY(hint->mapToScene(QPointF(hint->width(), 0)).x() <= badgeItem->mapToScene(QPointF(0, 0)).x());
        p.snapshot(QStringLiteral("permissions"));
    }

    void aboutPaneWithoutFeed()
    {
        // Passed as setUp because the updater gets its feed address while the fixture is made;
        // afterwards it would be too late.
        PaneView p(QStringLiteral("AboutPane"), QSize(640, 720), [](Services &s) { s.withFeed = false; });
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        // Leaves time for a button that would be enabled late, so that the check does not pass too
        // early.
        QTest::qWait(50);
        // The button stays off and says why.
        QVERIFY(!p.item(QStringLiteral("checkButton"))->isEnabled());
        QQuickItem *note = p.item(QStringLiteral("noFeedNote"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), QStringLiteral("Update checks are off in this build"));
        p.snapshot(QStringLiteral("about_nofeed"));
    }

    void aboutPane()
    {
        PaneView p(QStringLiteral("AboutPane"));
        // Set after the pane is loaded but before the click that starts the check. Automatic
        // checks are off at first, as tested below, so the feed is not needed sooner.
        p.services.server.setResponse(
            QStringLiteral("/feed.json"),
            QByteArray(
                "{\"version\":\"1.1\",\"notes\":\"<b>Faster</b>\",\"releasePage\":\"https://example.org/1.1\"}"));
        QVERIFY2(p.ok(), qPrintable(p.errors()));
        // The updater options give only the short version, and the text ends in "(?)".
        QCOMPARE(p.item(QStringLiteral("versionText"))->property("text").toString(), QStringLiteral("Version 1.0 (?)"));
        QQuickItem *check = p.item(QStringLiteral("checkButton"));
        QTRY_VERIFY(check->isEnabled());
        QVERIFY(!p.item(QStringLiteral("noFeedNote"))->isVisible());
        QVERIFY(!p.item(QStringLiteral("releasePage"))->isVisible());
        QVERIFY(emitSignal(check, "clicked"));
        // Off while the check runs, so a second one cannot be started by the button. Its return to
        // enabled marks the end of the check, and only then is the status text read.
        QVERIFY(!check->isEnabled());
        QTRY_VERIFY(check->isEnabled());
        QCOMPARE(p.item(QStringLiteral("updateStatus"))->property("text").toString(),
                 QStringLiteral("Brimlet 1.1 is available (you have 1.0)."));
        QQuickItem *notes = p.item(QStringLiteral("releaseNotes"));
        QCOMPARE(notes->property("text").toString(), QStringLiteral("<b>Faster</b>"));
        // The notes come from the feed, so they are shown as plain text and their tags stay
        // visible.
        QCOMPARE(notes->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(p.item(QStringLiteral("releasePage"))->isVisible());

        QQuickItem *automatic = p.item(QStringLiteral("automaticCheck"));
        QVERIFY(!automatic->property("checked").toBool());
        // Changes the service and the store alike, so the choice is there at the next start.
        QTest::mouseClick(&p.view, Qt::LeftButton, {}, p.centerOf(automatic).toPoint());
        QVERIFY(p.manager().updaterService()->automaticallyChecksForUpdates());
        QCOMPARE(p.fixture->store.boolValue(QStringLiteral("automaticallyChecksForUpdates")),
                 std::optional<bool>(true));
        p.snapshot(QStringLiteral("about"));
    }
};

// Creates the application object before any test runs; the palettes, the views and the widget
// window all need it.
QTEST_MAIN(TestPreferencesViews)
#include "tst_preferencesviews.moc"
