#include "CommandLine.h"
#include "FreeHeap.h"
#include "LinuxSession.h"
#include "Log.h"
#include "QuitOnSignal.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)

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

    std::unique_ptr<LinuxSession> session;
    SingleInstance instance(QDBusConnection::sessionBus());
    QObject::connect(&instance, &SingleInstance::otherInstanceRunning, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::becamePrimary, &app, [&] {
        session = std::make_unique<LinuxSession>();
        QObject::connect(&instance, &SingleInstance::activationRequested, &session->delegate(),
                         &AppDelegate::openPreferences);
        session->start();
    });
    instance.start();

    const int status = app.exec();
    session.reset();
    return status;
}
