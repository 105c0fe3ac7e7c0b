// Opens one overlay window per screen with the default settings and a drop
// service, as the application does, without the rest of the application:
// the end-to-end overlay tests run against it (or against brimlet itself).
#include "DropActionsService.h"
#include "Log.h"
#include "NotchWindowControllerFactory.h"
#include "QuickNotchWindowControllerFactory.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)

int main(int argc, char *argv[])
{
    Log::installMessagePattern();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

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
