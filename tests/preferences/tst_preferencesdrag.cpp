/*
 * Drives real mouse drags in the Widgets pane under a virtual X server and checks which zones of
 * the manager take the dragged kind. main starts the display and points Qt at it before the
 * application object exists. The test loads the pane over a PrefsFixture, finds its items by
 * object name and lets a separate xdotool process move the pointer. Both sides meet in g_display,
 * which main sets and the test reads for xdotool's environment.
 */
#include "PrefsTestSupport.h"
#include "Symbols.h"
#include "VirtualDisplay.h"

#include <QApplication>
#include <QFontDatabase>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <functional>

Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)

namespace {
using W = NotchWidgetType;

VirtualDisplay *g_display = nullptr;

// Searches depth first through childItems, which also holds the delegates of repeaters, and
// returns the first match. zoneTile occurs in more than one zone, so it is searched for from its
// own zone.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

// Drags in the Widgets pane made with the mouse on a real X display: the
// system drag runs its own loop there, which the offscreen platform lacks.
class TestPreferencesDrag : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(g_display && g_display->isRunning());
        QVERIFY(QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0);
    }
    void init()
    {
        // Any QML warning from the views is a bug, a binding loop above all.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
    }

    void dragOntoZones()
    {
        PrefsFixture f;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("context"), QVariant::fromValue(f.context.get())}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setFlags(Qt::FramelessWindowHint);
        view.setGeometry(0, 0, 640, 760);
        view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/Preferences/WidgetsPane.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(100);
        QQuickItem *root = view.rootObject();

        const auto center = [&](QQuickItem *item) {
            // xdotool takes screen coordinates, so the item's centre goes from item to scene to
            // global.
            return view.mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        // One xdotool run makes the whole gesture, so that it goes on while
        // this process sits in the drag's loop.
        const auto drag = [&](QQuickItem *from, QQuickItem *to) {
            const QPoint a = center(from);
            const QPoint b = center(to);
            QStringList args{QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y()),
                             QStringLiteral("mousedown"), QStringLiteral("1")};
            // Six moves of 4 pixels take the pointer 24 pixels down with the button held, beyond
            // Qt's default drag distance of 10, so the drag has begun before the long jumps.
            for (int step = 0; step < 6; ++step)
                args << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove_relative")
                     << QStringLiteral("--") << QStringLiteral("0") << QStringLiteral("4");
            args << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                 << QString::number((a.x() + b.x()) / 2) << QString::number((a.y() + b.y()) / 2)
                 << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                 << QString::number(b.x()) << QString::number(b.y()) << QStringLiteral("sleep") << QStringLiteral("0.2")
                 << QStringLiteral("mouseup") << QStringLiteral("1");
            QProcess xdotool;
            xdotool.setProcessEnvironment(g_display->environment());
            xdotool.start(QStringLiteral("xdotool"), args);
            QVERIFY(xdotool.waitForStarted());
            // QTRY_ keeps this process's events running while xdotool works; a blocking wait here
            // would stop the view from seeing the mouse.
            QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
            QCOMPARE(xdotool.exitCode(), 0);
        };

        QQuickItem *farLeft = findNamed(root, QStringLiteral("zone0"));
        QQuickItem *right = findNamed(root, QStringLiteral("zone3"));
        QVERIFY(farLeft && right);
        // Neither target may hold Weather beforehand, or the comparisons after the drags would
        // pass without a drop.
        QVERIFY(f.manager->farLeftWidget() != W::Weather);
        QVERIFY(f.manager->rightWidget() != W::Weather);
        drag(findNamed(root, QStringLiteral("palette_weather")), findNamed(farLeft, QStringLiteral("zoneTile")));
        QTRY_COMPARE(f.manager->farLeftWidget(), W::Weather);
        // Between zones the kind is copied: both show it.
        drag(findNamed(farLeft, QStringLiteral("zoneTile")), findNamed(right, QStringLiteral("zoneTile")));
        QTRY_COMPARE(f.manager->rightWidget(), W::Weather);
        QCOMPARE(f.manager->farLeftWidget(), W::Weather);
    }
};

int main(int argc, char **argv)
{
    // Declared before app, so the display outlives the application that is connected to it.
    VirtualDisplay display(VirtualDisplay::Kind::Xvfb, 1024, 800);
    g_display = &display;
    // The application picks its platform and display while it is constructed, so both variables
    // have to be set first.
    qputenv("DISPLAY", display.display().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestPreferencesDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preferencesdrag.moc"
