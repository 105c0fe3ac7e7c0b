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

// Interface -> properties of one object (a{sa{sv}}), as ObjectManager
// lists them and InterfacesAdded announces them.
using Interfaces = QMap<QString, QVariantMap>;
// Object path -> its interfaces.
using ManagedObjects = QMap<QString, Interfaces>;

// Reads an a{sa{sv}} the caller has checked the signature of.
inline Interfaces interfaces(const QDBusArgument &arg)
{
    Interfaces out;
    arg.beginMap();
    while (!arg.atEnd()) {
        QString name;
        QVariantMap props;
        arg.beginMapEntry();
        arg >> name >> props;
        arg.endMapEntry();
        out.insert(name, props);
    }
    arg.endMap();
    return out;
}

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
        arg.beginMapEntry();
        arg >> path;
        const Interfaces ifaces = interfaces(arg);
        arg.endMapEntry();
        objects.insert(path.path(), ifaces);
    }
    arg.endMap();
    return objects;
}

} // namespace DBusReply
