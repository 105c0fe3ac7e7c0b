#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>

#include <QMap>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace DBusReply {

// What a reply means to its caller, whatever the peer's error text.
enum class Outcome {
    Answered,
    Unavailable, // nobody owns the name, or no bus at all
    TimedOut,
    Failed, // the peer answered with an error
};

Outcome outcomeOf(const QDBusMessage &reply);

// Runs `handle(reply)` once, on this thread, after the current event-loop
// turn; never when `context` (if given) is destroyed first. A call that
// failed at once (no bus at all) finishes before a watcher can see it, so
// that case is answered here.
template<typename Handler>
void whenDone(const QDBusPendingCall &call, QObject *context, Handler handle)
{
    auto *watcher = new QDBusPendingCallWatcher(call, context);
    auto finish = [watcher, handle = std::move(handle)] {
        watcher->deleteLater();
        handle(watcher->reply());
    };
    if (watcher->isFinished())
        QMetaObject::invokeMethod(watcher, std::move(finish), Qt::QueuedConnection);
    else
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, std::move(finish));
}

template<typename Handler>
void whenDone(const QDBusPendingCall &call, Handler handle)
{
    whenDone(call, nullptr, std::move(handle));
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
