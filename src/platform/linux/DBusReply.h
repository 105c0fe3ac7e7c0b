#pragma once

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>

#include <functional>

namespace DBusReply {

// Runs `handle` once with the call's reply, on this thread, after the
// current event-loop turn. A call that failed at once (no bus at all)
// finishes before a watcher can see it, so that case is answered here.
inline void whenDone(const QDBusPendingCall &call, std::function<void(const QDBusMessage &)> handle)
{
    auto *watcher = new QDBusPendingCallWatcher(call);
    auto finish = [watcher, handle] {
        watcher->deleteLater();
        handle(watcher->reply());
    };
    if (watcher->isFinished())
        QMetaObject::invokeMethod(watcher, finish, Qt::QueuedConnection);
    else
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, finish);
}

} // namespace DBusReply
