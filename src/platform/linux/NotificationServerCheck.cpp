/*
 * Sends one GetServerInformation request on a connected bus and returns at once, dropping the
 * pending call, so neither a reply nor an error reaches the caller.
 */
#include "NotificationServerCheck.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

void checkNotificationServer(QDBusConnection bus)
{
    if (!bus.isConnected())
        return;
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("/org/freedesktop/Notifications"),
                                                             QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("GetServerInformation"));
    // The 5000 is in milliseconds and bounds how long the call stays pending.
    bus.asyncCall(call, 5000);
}
