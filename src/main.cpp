#include "AppAppearance.h"
#include "AppDelegate.h"
#include "AppearancePortal.h"
#include "FreeHeap.h"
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
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)

// Answers --help and --version and refuses what it does not know, before
// any application object exists: no display and no session bus needed.
// Gives the exit code when the process ends here.
static std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // QApplication takes these out of argv itself later on.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry",
                             "name", "title", "visual", "style", "stylesheet", "dialogs"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    if (!parser.parse(args)) {
        std::fprintf(stderr, "brimlet: %s\nTry 'brimlet --help' for the options.\n",
                     qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        std::fputs("Usage: brimlet [options]\n"
                   "A small black notch at the top centre of every screen: a live strip, a panel\n"
                   "of widgets on hover and drop actions for dragged files. Starting it again\n"
                   "while it runs opens its Preferences.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help     Show this help and exit.\n"
                   "  -v, --version  Show the version and exit.\n"
                   "\n"
                   "Qt's own options (-platform, -display, ...) are passed on to Qt.\n",
                   stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("Brimlet " BRIMLET_VERSION "\n", stdout);
        return 0;
    }
    if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
        std::fprintf(stderr, "brimlet: unexpected argument '%s'\nTry 'brimlet --help' for the options.\n",
                     qPrintable(extra.first()));
        return 2;
    }
    return std::nullopt;
}

int main(int argc, char *argv[])
{
    if (const auto status = answerCommandLine(argc, argv))
        return *status;
    Log::installMessagePattern();
    keepLargeBlocksOutOfHeap();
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
        WidgetViewRegistry::registerBuiltInViews();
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
