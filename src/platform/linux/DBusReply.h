#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>

#include <QMap>
#include <QVariantMap>

#include <functional>
#include <optional>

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

// Object path -> interface -> properties, as ObjectManager lists them.
using ManagedObjects = QMap<QString, QMap<QString, QVariantMap>>;

// A GetManagedObjects reply (a{oa{sa{sv}}}), read by hand so that a peer's
// odd reply cannot assert; nothing for an error or another signature.
inline std::optional<ManagedObjects> managedObjects(const QDBusMessage &reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return std::nullopt;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    ManagedObjects objects;
    arg.beginMap();
    while (!arg.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        arg.beginMapEntry();
        arg >> path;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString name;
            QVariantMap props;
            arg.beginMapEntry();
            arg >> name >> props;
            arg.endMapEntry();
            interfaces.insert(name, props);
        }
        arg.endMap();
        arg.endMapEntry();
        objects.insert(path.path(), interfaces);
    }
    arg.endMap();
    return objects;
}

} // namespace DBusReply
