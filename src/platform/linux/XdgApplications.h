#pragma once

#include "ApplicationCatalog.h"

#include <QHash>
#include <QStringList>

#include <optional>

// Desktop entries and mime-apps associations as the freedesktop specs lay
// them out: entries under the XDG data dirs' "applications", defaults and
// associations from every mimeapps.list in precedence order.
namespace DesktopEntries {

// Every installed entry's file by desktop-file id; earlier data dirs win.
QHash<QString, QString> installed();

// Reads the [Desktop Entry] group of one file; gives nothing for files
// that are no launchable application here (hidden, shown only in other
// desktops, a missing TryExec, no Exec).
std::optional<DesktopApplication> parse(const QString &path, const QString &id);
// The same for the bytes of an entry read elsewhere; `path` is what %k gives.
std::optional<DesktopApplication> parseData(const QByteArray &data, const QString &path, const QString &id);

// Splits an Exec value into arguments and expands its field codes for
// `files`: one argument list per process to start (%f and %u start one
// process per file). An Exec without file codes gets the files appended.
// A list is empty when the Exec names no program of its own (its first
// word is a field code: the program never comes from a file or an icon).
// Gives nothing for an Exec that does not parse.
std::optional<QList<QStringList>> expandExec(const DesktopApplication &app, const QStringList &files);

// The terminal emulator that Terminal=true entries run in and the app
// launcher shows: the first entry by id whose Categories hold
// TerminalEmulator.
struct Terminal {
    DesktopApplication app;
    // What goes before the command to run in it ("-e", "--", or nothing).
    QStringList execArguments;
};
std::optional<Terminal> defaultTerminal();

} // namespace DesktopEntries

class XdgApplications : public ApplicationCatalog
{
public:
    QList<DesktopApplication> applicationsFor(const QString &filePath) const override;
    QList<DesktopApplication> applicationsForMimeType(const QString &mimeType) const override;
    QString launch(const DesktopApplication &app, const QStringList &filePaths) override;

private:
    QList<DesktopApplication> lookUp(const QStringList &mimeTypes) const;
};
