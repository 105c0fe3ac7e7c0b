#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Opens a page of the desktop's own settings tool. Only pages a known tool
// can show get a command; elsewhere the pane offers no button.
namespace SettingsLauncher {
enum class Page { Calendar, Reminders, Bluetooth, Notifications };

// Resolves a program name to its absolute path, empty when not installed.
using FindExecutable = std::function<QString(const QString &program)>;

// The argument list (program first, absolute) that opens `page` on the
// desktop named by `currentDesktop` (XDG_CURRENT_DESKTOP, colon-separated).
std::optional<QStringList> command(Page page, const QString &currentDesktop, const FindExecutable &find);
// This session's desktop, with the executables on PATH.
std::optional<QStringList> command(Page page);
// What the desktop calls its settings tool ("Settings", "System Settings"),
// empty where no known tool is installed.
QString toolName(const QString &currentDesktop, const FindExecutable &find);
QString toolName();
// Starts the command detached, without a shell. Whether it started is not reported.
void open(const QStringList &command);
} // namespace SettingsLauncher
