/*
 * Runs the program from command line to exit status. A command line that yields a status ends it
 * before any Qt application exists; otherwise SingleInstance decides between building the session
 * and leaving with 0.
 */
#include "CommandLine.h"
#include "LinuxSession.h"
#include "ProcessSetup.h"
#include "QuitOnSignal.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Static QML plugins need this reference, or the linker may drop them.
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

int main(int argc, char *argv[])
{
    if (const auto status = answerCommandLine(argc, argv))
        return *status;
    setUpBrimletProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    // The overlay's windows come and go (a rebuild, the notch switched off),
    // and the first-start question closes: none of that ends Brimlet.
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminationSignals(&app);

    // Declared outside the handler so that the session outlives it and lasts until the event loop
    // ends.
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
    // Destroys the session while app and instance still exist.
    session.reset();
    return status;
}
