#include "AppAppearance.h"
#include "AppDelegate.h"
#include "AppearancePortal.h"
#include "Log.h"
#include "NotchServices.h"
#include "NotificationServerCheck.h"
#include "PreferencesWindow.h"
#include "QtScreenList.h"
#include "QuitOnSignal.h"
#include "QuickNotchWindowControllerFactory.h"
#include "SettingsStore.h"
#include "SingleInstance.h"
#include "WidgetViewRegistry.h"
#include "XdgAutostart.h"

#include <QApplication>
#include <QDBusConnection>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)

// Which view each zone kind, the drop row and the collapsed strip show.
static void registerViews()
{
    const auto view = [](const char *path) { return QUrl(QString::fromLatin1(path)); };
    using K = NotchWidgetType;
    WidgetViewRegistry::registerView(K::Media, view("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml"));
    WidgetViewRegistry::registerView(K::Clock, view("qrc:/Brimlet/Widgets/ClockWidgetView.qml"));
    WidgetViewRegistry::registerView(K::DayProgress, view("qrc:/Brimlet/Widgets/DayProgressWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Volume, view("qrc:/Brimlet/Widgets/VolumeWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Network, view("qrc:/Brimlet/Widgets/NetworkWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Weather, view("qrc:/Brimlet/Widgets/WeatherWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Quote, view("qrc:/Brimlet/Widgets/QuoteWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Pomodoro, view("qrc:/Brimlet/Widgets/PomodoroWidgetView.qml"));
    WidgetViewRegistry::registerView(K::SystemMonitor, view("qrc:/Brimlet/Widgets/SystemMonitorWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Calendar, view("qrc:/Brimlet/Widgets/CalendarWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Todo, view("qrc:/Brimlet/Widgets/TodoWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Bluetooth, view("qrc:/Brimlet/Widgets/BluetoothWidgetView.qml"));
    WidgetViewRegistry::registerView(K::DropActions, view("qrc:/Brimlet/Widgets/DropActionsWidgetView.qml"));
    WidgetViewRegistry::registerView(K::QuickToggle, view("qrc:/Brimlet/Widgets/QuickToggleWidgetView.qml"));
    WidgetViewRegistry::registerView(K::AppLauncher, view("qrc:/Brimlet/Widgets/AppLauncherWidgetView.qml"));
    WidgetViewRegistry::registerCollapsedStrip(view("qrc:/Brimlet/Widgets/CollapsedLiveStripView.qml"));
    WidgetViewRegistry::registerNoticeLayer(view("qrc:/Brimlet/Widgets/OverlayNoticeLayer.qml"));
    WidgetViewRegistry::registerDropRow(view("qrc:/Brimlet/DropActions/DropActionsOverlay.qml"));
}

int main(int argc, char *argv[])
{
    Log::installMessagePattern();
    // The overlay's surfaces are small (at most 800 x 110 points): Qt Quick's
    // software renderer draws them cheaply and spares the resident process a
    // GL driver (on a software rasteriser that alone is some 80 MiB).
    // QT_QUICK_BACKEND still picks another one.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    // Closing Preferences while the overlay is off must not quit.
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals(&app);
    // Qt 6.4 does not follow the desktop's light or dark preference by itself.
    AppearancePortal desktopAppearance(QDBusConnection::sessionBus());
    AppAppearance::instance().followDesktop(&desktopAppearance);
    desktopAppearance.start();

    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<AppDelegate> delegate;

    SingleInstance instance(QDBusConnection::sessionBus());
    QObject::connect(&instance, &SingleInstance::otherInstanceRunning, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::becamePrimary, &app, [&] {
        store = std::make_unique<SettingsStore>(SettingsStore::defaultPath());

        AppDelegate::Dependencies deps;
        deps.store = store.get();
        deps.createServices = &createLinuxServices;
        registerViews();
        deps.windows = std::make_unique<QuickNotchWindowControllerFactory>([&delegate](const QPoint &pos) {
            if (delegate)
                delegate->popUpMenu(pos);
        });
        deps.screens = std::make_unique<QtScreenList>();
        deps.scheduler = std::make_unique<TimerScheduler>();
        deps.prompter = std::make_unique<MessageBoxPrompter>();
        deps.loginItem = std::make_unique<XdgAutostart>();
        deps.requestNotificationAuthorization = [] { checkNotificationServer(QDBusConnection::sessionBus()); };
        deps.createPreferencesWindow = [](NotchManager &manager) -> QWidget * {
            return new PreferencesWindow(&manager);
        };

        delegate = std::make_unique<AppDelegate>(std::move(deps));
        QObject::connect(&instance, &SingleInstance::activationRequested, delegate.get(),
                         &AppDelegate::openPreferences);
        delegate->applicationDidFinishLaunching();
    });
    instance.start();

    const int status = app.exec();
    delegate.reset();
    return status;
}
