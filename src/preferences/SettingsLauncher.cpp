/*
 * Finds the desktop's settings program, then builds and starts the command that opens one of its
 * pages. The full forms of command() and toolName() take the desktop list and the executable
 * lookup as arguments; the short forms supply the session's own. Both give a result only when the
 * tool is known and its program is found.
 */
#include "SettingsLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsLauncher {

namespace {
struct Tool {
    QString program;
    // What the desktop calls it.
    QString name;
    QString bluetoothPage;
    QString notificationsPage;
};

// The first desktop of `currentDesktop` whose settings tool Brimlet knows.
std::optional<Tool> knownTool(const QString &currentDesktop)
{
    // For "ubuntu:GNOME", "ubuntu" matches nothing and "GNOME" then picks gnome-control-center. An
    // empty list gives no tool.
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = desktop.trimmed().toUpper();
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY"))
            return Tool{QStringLiteral("gnome-control-center"), QStringLiteral("Settings"), QStringLiteral("bluetooth"),
                        QStringLiteral("notifications")};
        if (d == QLatin1String("KDE"))
            return Tool{QStringLiteral("systemsettings"), QStringLiteral("System Settings"),
                        QStringLiteral("kcm_bluetooth"), QStringLiteral("kcm_notifications")};
    }
    return std::nullopt;
}

FindExecutable onPath()
{
    return [](const QString &program) { return QStandardPaths::findExecutable(program); };
}
} // namespace

std::optional<QStringList> command(Page page, const QString &currentDesktop, const FindExecutable &find)
{
    // Calendars and task lists are plain folders Brimlet reads itself: no
    // desktop page grants or withholds them.
    if (page == Page::Calendar || page == Page::Reminders)
        return std::nullopt;
    const auto tool = knownTool(currentDesktop);
    if (!tool)
        return std::nullopt;
    // Only the first known desktop counts: if its program is not installed, later names in the
    // list are not tried.
    const QString path = find(tool->program);
    if (path.isEmpty())
        return std::nullopt;
    // Calendar and Reminders have already returned, so a page other than Bluetooth is
    // Notifications here. On KDE the result could be "/usr/bin/systemsettings" followed by
    // "kcm_bluetooth".
    return QStringList{path, page == Page::Bluetooth ? tool->bluetoothPage : tool->notificationsPage};
}

std::optional<QStringList> command(Page page)
{
    return command(page, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), onPath());
}

QString toolName(const QString &currentDesktop, const FindExecutable &find)
{
    const auto tool = knownTool(currentDesktop);
    return tool && !find(tool->program).isEmpty() ? tool->name : QString();
}

QString toolName()
{
    return toolName(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), onPath());
}

void open(const QStringList &command)
{
    if (command.isEmpty())
        return;
    QProcess::startDetached(command.first(), command.mid(1));
}

} // namespace SettingsLauncher
