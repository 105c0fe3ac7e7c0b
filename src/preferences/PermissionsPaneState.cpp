#include "PermissionsPaneState.h"

#include "BluetoothService.h"
#include "CalendarService.h"
#include "TodoService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {
struct RowText {
    const char *icon;
    const char *title;
    const char *detail;
    SettingsLauncher::Page page;
};

constexpr RowText kRows[] = {
    {"calendar", "Calendar", "Calendar events widget", SettingsLauncher::Page::Calendar},
    {"checklist", "Reminders", "Todo widget", SettingsLauncher::Page::Reminders},
    {"wave.3.right", "Bluetooth", "Bluetooth devices widget", SettingsLauncher::Page::Bluetooth},
    {"bell", "Notifications", "Pomodoro & Bluetooth alerts", SettingsLauncher::Page::Notifications},
};

constexpr int kNotificationTimeoutMs = 3000;

using PermStatus = PermissionsPaneState::PermStatus;

PermStatus usable(bool yes)
{
    return yes ? PermStatus::Granted : PermStatus::Denied;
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
    }
    return QString();
}

QVariantList PermissionsPaneState::rows() const
{
    QVariantList list;
    for (int row = 0; row < RowCount; ++row) {
        const PermStatus s = m_status[row];
        list << QVariantMap{
            {QStringLiteral("icon"), QString::fromLatin1(kRows[row].icon)},
            {QStringLiteral("title"), QString::fromLatin1(kRows[row].title)},
            {QStringLiteral("detail"), QString::fromLatin1(kRows[row].detail)},
            {QStringLiteral("status"), int(s)},
            {QStringLiteral("badge"), badgeText(s)},
            // A button only where a settings tool can show the page.
            {QStringLiteral("canOpenSettings"), s != PermStatus::Granted && m_commands[row].has_value()},
        };
    }
    return list;
}

void PermissionsPaneState::setStatus(Row row, PermStatus status)
{
    if (m_status[row] == status)
        return;
    m_status[row] = status;
    Q_EMIT rowsChanged();
}

void PermissionsPaneState::refresh()
{
    NotchManager *manager = m_context ? m_context->manager() : nullptr;
    if (!manager)
        return;
    // Calendars and task lists are granted when their folders could be
    // read and written; Bluetooth when BlueZ shows an adapter.
    if (CalendarService *c = manager->calendarService())
        setStatus(CalendarRow, usable(c->isAuthorized()));
    if (TodoService *t = manager->todoService())
        setStatus(RemindersRow, usable(t->isAuthorized()));
    if (BluetoothService *b = manager->bluetoothService())
        setStatus(BluetoothRow, usable(b->isAvailable()));

    Q_EMIT refreshed();

    // Notifications need no consent here: they work when a server answers.
    QDBusConnection bus = m_context->notificationBus();
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(this, [this] { setStatus(NotificationsRow, PermStatus::Denied); },
                                  Qt::QueuedConnection);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    // Parented to the pane's state: an answer after the pane is gone is dropped.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNotificationTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        setStatus(NotificationsRow, usable(!w->isError()));
    });
}

void PermissionsPaneState::openSettings(int row)
{
    if (row < 0 || row >= RowCount || !m_context || !m_commands[row])
        return;
    m_context->openSettings(*m_commands[row]);
}
