/*
 * Parses UTC times, blocks on futures and filters events by exact identifier, keeping their order.
 */
#pragma once

#include "EventStore.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

// Small helpers for reading the vdir store's answers in tests.
namespace StoreFixtures {

// Text without an offset is read as local time and then shifted, so end it in Z.
inline QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

template<typename T>
T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

inline QList<StoreEvent> withId(const QList<StoreEvent> &events, const QString &id)
{
    QList<StoreEvent> out;
    for (const StoreEvent &e : events) {
        if (e.identifier == id)
            out.append(e);
    }
    return out;
}

} // namespace StoreFixtures
