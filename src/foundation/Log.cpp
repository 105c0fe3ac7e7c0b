/*
 * Defines the logging categories, with info as their default threshold, and a process-wide message
 * pattern that applies once installMessagePattern() has run.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcAppDelegate, "brimlet.AppDelegate", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNowPlaying, "brimlet.MediaRemote", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWindowController, "brimlet.WindowController", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdater, "brimlet.Updater", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "brimlet.Settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "brimlet.Services", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDropActions, "brimlet.DropActions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "brimlet.Platform", QtInfoMsg)

void Log::installMessagePattern()
{
    // Only the block matching the message's level prints, and warnings are labelled "error":
    // qCWarning(lcSettings) gives "brimlet.Settings error: ...".
    qSetMessagePattern(QStringLiteral("%{category} %{if-debug}debug%{endif}%{if-info}info%{endif}"
                                      "%{if-warning}error%{endif}%{if-critical}critical%{endif}"
                                      "%{if-fatal}fatal%{endif}: %{message}"));
}
