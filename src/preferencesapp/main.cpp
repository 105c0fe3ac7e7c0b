// brimlet-preferences: the Preferences window, started by the running
// Brimlet (see PreferencesProcess).
#include "PreferencesSession.h"
#include "ProcessSetup.h"
#include "QuitOnSignal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Statically linked QML plugins need an explicit reference, or the linker may drop them and the
// QML engine would not find their modules.
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_PreferencesPlugin)

namespace {
// "X,Y,W,H" with a positive size; a null rectangle otherwise.
QRect parseFrame(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // An empty or non-numeric field clears ok, so "10,20,,5" gives a null rectangle.
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return {};
    }
    return v[2] > 0 && v[3] > 0 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
}
} // namespace

int main(int argc, char *argv[])
{
    setUpBrimletProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    // Takes the application object, so it has to follow its construction.
    quitOnTerminationSignals(&app);

    QCommandLineParser parser;
    const QCommandLineOption section(QStringLiteral("section"), QString(), QStringLiteral("title"));
    // Not "geometry", which Qt takes for its own on X11.
    const QCommandLineOption frame(QStringLiteral("frame"), QString(), QStringLiteral("x,y,w,h"));
    parser.addOption(section);
    parser.addOption(frame);
    // Unlike process(), parse() neither prints nor exits on a bad option, which leaves the message
    // and exit code 2 to this block.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "brimlet-preferences: %s\n", qPrintable(parser.errorText()));
        return 2;
    }

    // An option that was not given reads as an empty text; parseFrame() then sees one part instead
    // of four and returns a null rectangle.
    PreferencesSession session(parser.value(section), parseFrame(parser.value(frame)));
    session.start();
    return app.exec();
}
