// The quick toggles: the pills' states, mute through a PulseAudio null
// sink, and the application's own appearance.
#include "AppAppearance.h"
#include "AppearancePortal.h"
#include "Clock.h"
#include "PrivateBus.h"
#include "PulseServer.h"
#include "PulseVolumeControl.h"
#include "QuickToggleModel.h"
#include "Symbols.h"
#include "SystemMonitorService.h"
#include "ZoneView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be named in the code, or the linker may leave it out and
// the widget's QML module is not found.
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

namespace {
// The desktop settings portal, answering one colour scheme.
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The tests below read 1 as dark and 2 as light. It is unsigned because the value's type
    // travels over D-Bus with it.
    uint scheme = 1;
    int reads = 0;
public Q_SLOTS:
    // Called over the bus, since the object is registered with its slots exported. The value is
    // wrapped in a variant twice, as the portal's Read method does, and a client has to unwrap
    // both layers.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        // Other settings get an empty string in the same double wrapping, so a request for the
        // wrong key yields no number that could pass for a scheme.
        if (group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};
} // namespace

// Runs QuickToggleModel alone and through the QML view, where a click on a pill takes the same
// path as in the application. What is checked throughout is when the model reads the outside
// state: when shown or synced, with one exception for a portal answer still awaited.
class TestQuickToggles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. QtTest drops these patterns when a function ends, so they
    // must be set again. A QML warning such as a failed binding then fails the test instead of
    // passing unseen in the log.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/Widgets/|QML|qml"))); }

    void freshWidgetShowsSoundAndLight();
    void muteFollowsTheSink();
    void withoutSoundServerThePillStillFlips();
    void appearanceOverridesTheDesktop();
    void desktopSchemeFromThePortal();
};

void TestQuickToggles::freshWidgetShowsSoundAndLight()
{
    // No service is attached, so these are the model's own starting values: unmuted and light.
    QuickToggleModel model;
    QCOMPARE(model.muteLabel(), QStringLiteral("Sound"));
    QCOMPARE(model.muteSymbol(), QStringLiteral("speaker.wave.2.fill"));
    QCOMPARE(model.appearanceLabel(), QStringLiteral("Light"));
    QCOMPARE(model.appearanceSymbol(), QStringLiteral("sun.max.fill"));
    for (const char *name : {"speaker.slash.fill", "speaker.wave.2.fill", "moon.fill", "sun.max.fill"})
        QVERIFY(Symbols::has(QString::fromLatin1(name)));
}

void TestQuickToggles::muteFollowsTheSink()
{
    PulseServer server;
    QVERIFY2(server.start(), server.daemonLog().constData());
    bool ok = false;
    // Muted before the control connects, so the first state it learns already differs from the
    // model's default.
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")}, &ok);
    QVERIFY(ok);
    PulseVolumeControl control(server.serverAddress());
    // muted() is an optional and may hold nothing until the server has answered. Comparing with a
    // filled optional waits for a real reading.
    QTRY_COMPARE_WITH_TIMEOUT(control.muted(), std::optional<bool>(true), 5000);
    ManualClock wallClock;
    QTemporaryDir proc;
    // Uses the control and the clock by address, so it is declared after them, and the views after
    // it. Destruction then runs backwards, from the views to the server.
    SystemMonitorService system(&control, wallClock, proc.path(), proc.path(), 3'600'000);

    // Muted before the widget shows: the pill reads it at once.
    ZoneView v(QStringLiteral("QuickToggleWidgetView.qml"),
               {{QStringLiteral("system"), QVariant::fromValue<QObject *>(&system)}});
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    QQuickItem *pill = v.item("mutePill");
    QVERIFY(pill);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Muted"));
    QCOMPARE(pill->property("symbol").toString(), QStringLiteral("speaker.slash.fill"));
    QVERIFY(pill->property("active").toBool());
    // Compared as a rounded percentage, because the stored alpha need not be exactly 0.12.
    QCOMPARE(qRound(pill->property("color").value<QColor>().alphaF() * 100), 12);
    v.snapshot(QStringLiteral("quick-toggles-muted"));

    // A click unmutes the sink; another mutes it again.
    v.click(pill);
    // The label flips at once, without waiting for the server; the sink follows a moment later, so
    // that check has to poll.
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Sound"));
    QTRY_COMPARE_WITH_TIMEOUT(server.sinkMuted(), 0, 5000);
    v.click(pill);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Muted"));
    QTRY_COMPARE_WITH_TIMEOUT(server.sinkMuted(), 1, 5000);

    // A change made elsewhere shows only when the widget is shown again.
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("0")}, &ok);
    // Waits until the control itself knows of the change. The old label on the next line then
    // shows that the pill does not follow live, not that the news was late.
    QTRY_COMPARE_WITH_TIMEOUT(control.muted(), std::optional<bool>(false), 5000);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Muted"));
    // A second view on the same service counts as showing the widget again: it reads the state
    // when created and gets Sound.
    ZoneView again(QStringLiteral("QuickToggleWidgetView.qml"),
                   {{QStringLiteral("system"), QVariant::fromValue<QObject *>(&system)}});
    QVERIFY(again.ok());
    QCOMPARE(again.item("mutePill")->property("label").toString(), QStringLiteral("Sound"));
    v.snapshot(QStringLiteral("quick-toggles-sound"));
}

void TestQuickToggles::withoutSoundServerThePillStillFlips()
{
    // A null service: nothing to read, nothing to set.
    ZoneView v(QStringLiteral("QuickToggleWidgetView.qml"), {});
    QVERIFY(v.ok());
    QQuickItem *pill = v.item("mutePill");
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Sound"));
    v.click(pill);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Muted"));
    // With no service to read, a sync must keep the flipped value and not fall back to the
    // default.
    v.model<QuickToggleModel>()->syncState();
    QVERIFY(v.model<QuickToggleModel>()->isMuted());

    // A backend without a server knows no state: the value is kept.
    PulseVolumeControl control(QStringLiteral("unix:/nonexistent/brimlet-pulse"), nullptr, 3'600'000);
    QuickToggleModel model;
    model.setVolumeControl(&control);
    model.syncState();
    QVERIFY(!model.isMuted());
    model.toggleMute();
    QVERIFY(model.isMuted());
    model.syncState();
    QVERIFY(model.isMuted());
}

void TestQuickToggles::appearanceOverridesTheDesktop()
{
    // The palette belongs to the whole application and the clicks below replace it, so it is kept
    // here and put back at the end for the tests that follow.
    const QPalette original = QGuiApplication::palette();
    bool desktopDark = true;
    // The lambda holds desktopDark by reference, so the variable has to be declared first and
    // outlive the appearance.
    AppAppearance appearance([&] { return desktopDark; });
    ZoneView v(QStringLiteral("QuickToggleWidgetView.qml"), {});
    QVERIFY(v.ok());
    auto *model = v.model<QuickToggleModel>();
    // The view exists before the appearance is attached, so the pill still shows the default and
    // an explicit sync is needed to read Dark.
    model->setAppearance(&appearance);
    model->syncState();
    QQuickItem *pill = v.item("appearancePill");
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Dark"));
    QCOMPARE(pill->property("symbol").toString(), QStringLiteral("moon.fill"));
    QVERIFY(pill->property("active").toBool());
    v.snapshot(QStringLiteral("quick-toggles-dark"));

    // One click: the application turns light, the desktop stays dark.
    v.click(pill);
    QCOMPARE(pill->property("label").toString(), QStringLiteral("Light"));
    // The override holds false, a definite choice of light. An empty optional would mean that no
    // choice had been made.
    QCOMPARE(appearance.override(), std::optional<bool>(false));
    QVERIFY(!AppAppearance::paletteIsDark(QGuiApplication::palette()));
    QVERIFY(desktopDark);
    // A widget shown later reads back the application's choice.
    QuickToggleModel later;
    later.setAppearance(&appearance);
    later.syncState();
    QVERIFY(!later.isDark());

    v.click(pill);
    QVERIFY(model->isDark());
    QVERIFY(AppAppearance::paletteIsDark(QGuiApplication::palette()));
    QGuiApplication::setPalette(original);
}

void TestQuickToggles::desktopSchemeFromThePortal()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    // The portal side gets a connection of its own under a separate name, so that calls and
    // signals really cross the bus.
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
    FakeSettingsPortal portal;
    // The object is registered before the service name is claimed, so a client that sees the name
    // also finds the object behind it.
    QVERIFY(portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    // The palette says light; the portal, answering later, says dark.
    const QPalette original = QGuiApplication::palette();
    AppearancePortal desktop(bus.connection());
    AppAppearance appearance([] { return false; });
    // Connected before start, so that the answer cannot arrive with nobody listening.
    appearance.followDesktop(&desktop);
    desktop.start();
    // The portal object lives on this thread and can answer once the event loop runs, so the
    // request is surely still open here. Until then the model shows light, the value of the lambda
    // above.
    QVERIFY(appearance.systemPending());
    QuickToggleModel model;
    model.setAppearance(&appearance);
    model.syncState();
    QVERIFY(!model.isDark());
    QTRY_VERIFY(!appearance.systemPending());
    QVERIFY(appearance.isDark());
    // The answer awaited at show time still reaches the pill.
    QVERIFY(model.isDark());

    // Later changes of the desktop wait for the next show.
    QDBusMessage changed =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                   QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
    // The arguments repeat the signal's signature: two strings and a variant. The suffix in 2u
    // matters, since a plain 2 would be sent as a signed integer.
    changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
            << QVariant::fromValue(QDBusVariant(2u));
    QVERIFY(portalSide.send(changed));
    QTRY_VERIFY(!appearance.isDark());
    // The appearance has already turned light, but with no answer pending the model keeps dark
    // until syncState.
    QVERIFY(model.isDark());
    model.syncState();
    QVERIFY(!model.isDark());

    // A choice made in the widget outlasts the desktop's next change.
    model.toggleDarkMode();
    QVERIFY(AppAppearance::paletteIsDark(QGuiApplication::palette()));
    // The same message once more, still saying light, which now goes against the dark chosen in
    // the widget.
    QVERIFY(portalSide.send(changed));
    // The expected result is that nothing changes, so there is no condition to poll for; a fixed
    // wait gives the signal time to arrive.
    QTest::qWait(200);
    QVERIFY(appearance.isDark());
    QVERIFY(AppAppearance::paletteIsDark(QGuiApplication::palette()));
    QGuiApplication::setPalette(original);
    // Named connections are kept in a table for the whole process, so this one has to be removed
    // by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
}

// Creates a full application object, unlike the live strip's test, because QML items and the
// application palette need one.
QTEST_MAIN(TestQuickToggles)
#include "tst_quicktoggles.moc"
