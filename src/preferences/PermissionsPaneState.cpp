/*
 * Turns probe findings into the rows of the Permissions pane and carries out their buttons.
 * refresh() marks the rows as being checked and starts the probes; each answer is stored as a
 * finding with its status, and rows() builds the texts from these on demand. The calendar and
 * reminders rows share one folder probe, while Bluetooth and notifications have their own. A
 * counter per row keeps an overtaken answer from replacing a newer one.
 */
#include "PermissionsPaneState.h"

#include "CalendarService.h"
#include "TodoService.h"

#include <QDir>
#include <QVariantMap>

namespace {
// The strings are read as Latin-1 in rows(), so characters outside that set cannot be used here.
struct RowText {
    const char *icon;
    const char *title;
    const char *detail;
    SettingsLauncher::Page page;
};

// Indexed by Row, so the entries must stay in the order of that enum.
constexpr RowText kRows[] = {
    {"calendar", "Calendar", "Calendar events widget", SettingsLauncher::Page::Calendar},
    {"checklist", "Reminders", "Todo widget", SettingsLauncher::Page::Reminders},
    {"wave.3.right", "Bluetooth", "Bluetooth devices widget", SettingsLauncher::Page::Bluetooth},
    {"bell", "Notifications", "Pomodoro & Bluetooth alerts", SettingsLauncher::Page::Notifications},
};

using PermStatus = PermissionsPaneState::PermStatus;
using Finding = PermissionProbes::Finding;

bool isFolderRow(int row)
{
    return row == PermissionsPaneState::CalendarRow || row == PermissionsPaneState::RemindersRow;
}

// The home folder as "~", as a user reads a path.
QString shownPath(const QString &path)
{
    // With the home folder /home/me, "/home/me/cal" becomes "~/cal". "/home/meadow" stays as it
    // is, because the match must end at a slash.
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/") && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}
} // namespace

PermissionsPaneState::PermissionsPaneState(QObject *parent)
    : QObject(parent)
{
}

void PermissionsPaneState::setContext(PreferencesContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    // Looked up once per context and kept, so action() and act() use the same command. Without a
    // context the commands are cleared. Nothing is probed here; that takes a call to refresh().
    for (int row = 0; row < RowCount; ++row)
        m_commands[row] = m_context ? m_context->settingsCommand(kRows[row].page) : std::nullopt;
    Q_EMIT contextChanged();
    Q_EMIT rowsChanged();
}

QString PermissionsPaneState::badgeText(PermStatus status)
{
    switch (status) {
    case PermStatus::Granted:
        return QStringLiteral("Granted");
    case PermStatus::Denied:
        return QStringLiteral("Denied");
    case PermStatus::NotDetermined:
        return QStringLiteral("Not requested");
    case PermStatus::Checking:
        return QStringLiteral("Checking…");
    }
    return QString();
}

// Only a missing folder counts as not requested. A time-out counts as denied, so the row gets a
// hint and, where there is a settings command, a button.
PermStatus PermissionsPaneState::statusFor(Finding finding)
{
    switch (finding) {
    case Finding::Usable:
        return PermStatus::Granted;
    case Finding::Missing:
        // Nothing has made the folder yet: first start not reached, or declined.
        return PermStatus::NotDetermined;
    case Finding::Unusable:
    case Finding::NoService:
    case Finding::NoAdapter:
    case Finding::NoAnswer:
        return PermStatus::Denied;
    }
    return PermStatus::Denied;
}

QString PermissionsPaneState::hint(Row row, Finding finding, const QString &folder)
{
    switch (finding) {
    case Finding::Usable:
        return QString();
    case Finding::Missing:
        // An empty path is also reported as Missing, and there is then no folder to name.
        if (folder.isEmpty())
            return QStringLiteral("Brimlet has no calendars folder on this computer.");
        return row == RemindersRow
            ? QStringLiteral("Brimlet keeps task lists in %1, which does not exist yet.").arg(folder)
            : QStringLiteral("Brimlet reads calendars from %1, which does not exist yet.").arg(folder);
    case Finding::Unusable:
        return QStringLiteral("Brimlet cannot read and write %1. Check the folder's permissions.").arg(folder);
    case Finding::NoService:
        // The folder probe does not give NoService, so a row other than Bluetooth is the
        // notifications row here.
        return row == BluetoothRow
            ? QStringLiteral("BlueZ is not running. Install the bluez package and start its service.")
            : QStringLiteral("No notification server is running. Start your desktop's notification service.");
    case Finding::NoAdapter:
        return QStringLiteral("BlueZ finds no Bluetooth adapter. Plug one in or turn it on.");
    case Finding::NoAnswer:
        if (isFolderRow(row))
            return QStringLiteral("%1 did not answer in time.").arg(folder);
        return row == BluetoothRow ? QStringLiteral("BlueZ did not answer in time.")
                                   : QStringLiteral("The notification server did not answer in time.");
    }
    return QString();
}

PermissionsPaneState::Action PermissionsPaneState::action(Row row) const
{
    const PermStatus s = m_status[row];
    if (s == PermStatus::Granted || s == PermStatus::Checking)
        return Action::None;
    if (isFolderRow(row)) {
        // Creating is the only help offered for a folder, so an Unusable one gets a hint but no
        // button. Before the first answer the finding is empty, which does not equal Missing.
        const bool missing = m_finding[row] == Finding::Missing;
        return missing && m_context && !m_context->calendarRoot().isEmpty() ? Action::CreateFolder : Action::None;
    }
    // A row without a settings command has no button, and act() relies on this test before it uses
    // the command.
    return m_commands[row] ? Action::OpenSettings : Action::None;
}

QVariantList PermissionsPaneState::rows() const
{
    const QString folder = m_context ? shownPath(m_context->calendarRoot()) : QString();
    QVariantList list;
    for (int row = 0; row < RowCount; ++row) {
        const PermStatus s = m_status[row];
        QString actionText;
        switch (action(Row(row))) {
        case Action::CreateFolder:
            actionText = QStringLiteral("Create Folder");
            break;
        case Action::OpenSettings:
            actionText = QStringLiteral("Open Settings");
            break;
        case Action::None:
            break;
        }
        // While a row is being checked, m_finding still holds the previous answer, whose hint must
        // not appear beside "Checking…".
        const bool known = m_finding[row].has_value() && s != PermStatus::Checking;
        list << QVariantMap{
            {QStringLiteral("icon"), QString::fromLatin1(kRows[row].icon)},
            {QStringLiteral("title"), QString::fromLatin1(kRows[row].title)},
            {QStringLiteral("detail"), QString::fromLatin1(kRows[row].detail)},
            {QStringLiteral("status"), int(s)},
            {QStringLiteral("badge"), badgeText(s)},
            {QStringLiteral("hint"), known ? hint(Row(row), *m_finding[row], folder) : QString()},
            {QStringLiteral("actionText"), actionText},
        };
    }
    return list;
}

QString PermissionsPaneState::footer() const
{
    const QString tool = m_context ? m_context->settingsToolName() : QString();
    // Also the case without a context. The text then avoids mentioning a button that needs a
    // settings tool.
    if (tool.isEmpty())
        return QStringLiteral("Brimlet needs these permissions to power specific widgets. Each row that is not "
                              "granted says what to do on this computer.");
    return QStringLiteral("Brimlet needs these permissions to power specific widgets. Click \"Open Settings\" to "
                          "grant access in %1.")
        .arg(tool);
}

void PermissionsPaneState::answer(Row row, Finding finding)
{
    // Finding and status change together before the signal, since rows() reads both.
    m_finding[row] = finding;
    m_status[row] = statusFor(finding);
    Q_EMIT rowsChanged();
}

PermissionProbes::Answer PermissionsPaneState::startProbe(Row row)
{
    // If a row is probed twice before an answer comes, the callbacks carry 1 and 2 while the
    // counter stands at 2, so the answer for 1 is ignored. The callback uses `this`, which is why
    // the probes get this object as their context. The caller has to emit rowsChanged().
    const int generation = ++m_generation[row];
    m_status[row] = PermStatus::Checking;
    return [this, generation, row](Finding finding) {
        if (generation == m_generation[row])
            answer(row, finding);
    };
}

// Needs a context, which both callers check first. Both rows are marked before the single probe
// starts, and its one finding goes to both.
void PermissionsPaneState::probeFolders(bool create)
{
    const PermissionProbes::Answer calendars = startProbe(CalendarRow);
    const PermissionProbes::Answer taskLists = startProbe(RemindersRow);
    // Calendars and task lists live in the same vdir root.
    PermissionProbes::probeFolder(m_context->calendarRoot(), create, m_context->probeTimeoutMs(), this,
                                  [this, create, calendars, taskLists](Finding finding) {
                                      // The context is tested again because the answer comes
                                      // later. This step is outside the counter check, so the
                                      // services are told about a created folder even if a refresh
                                      // has overtaken the rows.
                                      if (create && finding == Finding::Usable && m_context && m_context->manager()) {
                                          // The widgets start reading the new folder now.
                                          NotchManager *manager = m_context->manager();
                                          if (CalendarService *c = manager->calendarService())
                                              c->requestAccess();
                                          if (TodoService *t = manager->todoService())
                                              t->requestAccess();
                                      }
                                      calendars(finding);
                                      taskLists(finding);
                                  });
}

void PermissionsPaneState::refresh()
{
    if (!m_context)
        return;
    const int timeout = m_context->probeTimeoutMs();
    // Refreshing only looks; the folder is created from act() alone.
    probeFolders(false);
    const PermissionProbes::Answer bluetooth = startProbe(BluetoothRow);
    const PermissionProbes::Answer notifications = startProbe(NotificationsRow);
    // One signal shows all four rows as being checked. The probes answer later, so no result can
    // come before it.
    Q_EMIT rowsChanged();
    PermissionProbes::probeBluetooth(m_context->bluetoothBus(), timeout, this, bluetooth);
    PermissionProbes::probeNotificationServer(m_context->notificationBus(), timeout, this, notifications);
}

void PermissionsPaneState::act(int row)
{
    // The number comes from QML as a plain int, so it is checked before it is used as an index;
    // RowCount itself is not a row.
    if (row < 0 || row >= RowCount || !m_context)
        return;
    // Worked out afresh, so a press on a button that no longer applies does nothing.
    switch (action(Row(row))) {
    case Action::CreateFolder:
        probeFolders(true);
        Q_EMIT rowsChanged();
        break;
    case Action::OpenSettings:
        m_context->openSettings(*m_commands[row]);
        break;
    case Action::None:
        break;
    }
}
