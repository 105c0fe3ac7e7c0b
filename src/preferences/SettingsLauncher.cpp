#include "SettingsLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace SettingsLauncher {

std::optional<QStringList> command(Page page, const QString &currentDesktop, const FindExecutable &find)
{
    // Calendars and task lists are plain folders Brimlet reads itself: no
    // desktop page grants or withholds them.
    if (page == Page::Calendar || page == Page::Reminders)
        return std::nullopt;
    const bool bluetooth = page == Page::Bluetooth;
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QString program;
        QString argument;
        const QString d = desktop.trimmed().toUpper();
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY")) {
            program = QStringLiteral("gnome-control-center");
            argument = bluetooth ? QStringLiteral("bluetooth") : QStringLiteral("notifications");
        } else if (d == QLatin1String("KDE")) {
            program = QStringLiteral("systemsettings");
            argument = bluetooth ? QStringLiteral("kcm_bluetooth") : QStringLiteral("kcm_notifications");
        } else {
            continue;
        }
        const QString path = find(program);
        if (path.isEmpty())
            return std::nullopt;
        return QStringList{path, argument};
    }
    return std::nullopt;
}

std::optional<QStringList> command(Page page)
{
    return command(page, qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                   [](const QString &program) { return QStandardPaths::findExecutable(program); });
}

void open(const QStringList &command)
{
    if (command.isEmpty())
        return;
    QProcess::startDetached(command.first(), command.mid(1));
}

} // namespace SettingsLauncher
