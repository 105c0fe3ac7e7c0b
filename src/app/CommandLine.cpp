/*
 * Copies argv into a list, parses it and settles the run in a fixed order: a parse error first,
 * then help, then version, then stray arguments. Each of these prints its text and gives an exit
 * code, 0 for an answer and 2 for a refusal; an empty result lets the start go on. argv is only
 * read, so Qt's own options are still in it afterwards.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    // Built by hand, since QCoreApplication::arguments() needs an application object. The first
    // entry is the program name, which parse() skips.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-platform xcb").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The descriptions stay empty because the help text is printed below and not by the parser.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    // QApplication takes these out of argv itself later on.
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry", "name",
                             "title", "visual", "style", "stylesheet", "dialogs"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    // These take no value. In the list above, "-sync" would swallow the argument after it.
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    // parse() only reports, where process() would print and exit by itself. An unknown option wins
    // even beside --help and gives 2.
    if (!parser.parse(args)) {
        std::fprintf(stderr, "brimlet: %s\nTry 'brimlet --help' for the options.\n", qPrintable(parser.errorText()));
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
