#pragma once

#include "ApplicationCatalog.h"

#include <QHash>
#include <QStringList>

#include <optional>

// Desktop entries and mime-apps associations as the freedesktop specs lay
// them out: entries under the XDG data dirs' "applications", defaults and
// associations from every mimeapps.list in precedence order.
namespace DesktopEntries {

// Reads the [Desktop Entry] group of one file; gives nothing for files
// that are no launchable application here (hidden, shown only in other
// desktops, a missing TryExec, no Exec).
std::optional<DesktopApplication> parse(const QString &path, const QString &id);

// Splits an Exec value into arguments and expands its field codes for
// `files`: one argument list per process to start (%f and %u start one
// process per file). An Exec without file codes gets the files appended.
// Gives nothing for an Exec that does not parse.
std::optional<QList<QStringList>> expandExec(const DesktopApplication &app, const QStringList &files);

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
