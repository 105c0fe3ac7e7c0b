#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>

// The calls a python3-dbusmock object has recorded for one method, oldest
// first, each as its argument list. Nested containers come back as plain
// QVariantList / QVariantMap / QStringList. Blocking: tests only.
QList<QVariantList> dbusMockCalls(const QDBusConnection &bus, const QString &service, const QString &path,
                                  const QString &method);
// Forgets every recorded call of the object.
void clearDbusMockCalls(const QDBusConnection &bus, const QString &service, const QString &path);
