/*
 * Fetches the calls a D-Bus mock object has recorded and turns the reply into plain Qt values. The
 * reply's nested containers arrive as QDBusArgument streams, so plain() and plainArgument() call
 * each other until no wrapper is left. dbusMockCalls() then takes the argument list out of each
 * unpacked record.
 */
#include "DbusMockCalls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

QVariant plain(const QVariant &value);

QVariant plainArgument(const QDBusArgument &arg)
{
    // asVariant() reads one element and moves the stream on; for a container it returns another
    // QDBusArgument, which plain() unpacks in turn.
    switch (arg.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            const QVariant key = arg.asVariant();
            const QVariant value = arg.asVariant();
            // Keys become strings whatever their D-Bus type, so an integer key 5 is stored as "5".
            map.insert(plain(key).toString(), plain(value));
            arg.endMapEntry();
        }
        arg.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        arg.beginArray();
        while (!arg.atEnd()) {
            list << plain(arg.asVariant());
        }
        arg.endArray();
        return list;
    }
    case QDBusArgument::StructureType: {
        QVariantList list;
        arg.beginStructure();
        while (!arg.atEnd()) {
            list << plain(arg.asVariant());
        }
        arg.endStructure();
        return list;
    }
    default:
        return plain(arg.asVariant());
    }
}

QVariant plain(const QVariant &value)
{
    // A variant may hold another variant or a container, so the content goes through plain()
    // again.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return plainArgument(value.value<QDBusArgument>());
    return value;
}
} // namespace

QList<QVariantList> dbusMockCalls(const QDBusConnection &bus, const QString &service, const QString &path,
                                  const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kMockInterface, QStringLiteral("GetMethodCalls"));
    call << method;
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, 5000);
    QList<QVariantList> calls;
    // An error, a timeout or an empty reply gives an empty list, the same result as no recorded
    // calls.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return calls;
    // a(tav): a time stamp and the arguments of each call.
    const QVariantList records = plain(reply.arguments().constFirst()).toList();
    for (const QVariant &record : records) {
        const QVariantList fields = record.toList();
        // A record such as (12, ["a", 3]) adds ["a", 3]; one without exactly two fields is
        // skipped.
        if (fields.size() == 2)
            calls << fields.at(1).toList();
    }
    return calls;
}

void clearDbusMockCalls(const QDBusConnection &bus, const QString &service, const QString &path)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, kMockInterface, QStringLiteral("ClearCalls"));
    QDBusConnection(bus).call(call, QDBus::Block, 5000);
}
