// Opens one overlay window per screen with the default settings and a drop
// service, as the application does, without the rest of the application:
// the end-to-end overlay tests run against it (or against brimlet itself).
#include "DropActionsService.h"
#include "Log.h"
#include "NotchWindowControllerFactory.h"
#include "QuickNotchWindowControllerFactory.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)

namespace {
// SIGTERM ends the event loop, so the windows close and the sanitizers'
// exit checks run.
int g_signalPipe[2] = {-1, -1};
void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    Log::installMessagePattern();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier terminate(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onTerminate);

    DropActionsService drop;
    QuickNotchWindowControllerFactory factory(
        [](const QPoint &pos) { qCInfo(lcAppDelegate) << "popUpMenu at" << pos.x() << pos.y(); });
    NotchServices services;
    services.dropService = &drop;

    std::vector<std::unique_ptr<OverlayController>> controllers;
    auto rebuild = [&] {
        for (auto &c : controllers)
            c->close();
        controllers.clear();
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (QScreen *screen : screens)
            controllers.push_back(factory.create(screen, NotchWindowConfig{}, services));
    };
    QTimer rebuildSoon;
    rebuildSoon.setSingleShot(true);
    rebuildSoon.setInterval(0);
    QObject::connect(&rebuildSoon, &QTimer::timeout, &app, rebuild);
    QObject::connect(&app, &QGuiApplication::screenAdded, &rebuildSoon, qOverload<>(&QTimer::start));
    QObject::connect(&app, &QGuiApplication::screenRemoved, &rebuildSoon, qOverload<>(&QTimer::start));
    rebuild();

    const int rc = app.exec();
    for (auto &c : controllers)
        c->close();
    controllers.clear();
    return rc;
}
