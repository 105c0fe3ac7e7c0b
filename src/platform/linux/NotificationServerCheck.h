#pragma once

#include <QDBusConnection>

// Stands in for asking for notification authorisation: freedesktop
// notifications need none, so this only asks whether a notification
// server answers. Asynchronous; the answer is not used.
void checkNotificationServer(QDBusConnection bus);
