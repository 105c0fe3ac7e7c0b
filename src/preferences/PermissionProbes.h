#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

// Asks the system afresh whether a widget's source can be used, without
// asking for anything and without blocking: each probe answers once,
// later, on the caller's thread, and at the latest after `timeoutMs`.
namespace PermissionProbes {

enum class Finding {
    Usable,
    // The folder does not exist yet.
    Missing,
    // The folder exists but cannot be read and written.
    Unusable,
    // No one owns the service's name (or there is no bus).
    NoService,
    // BlueZ runs but knows no adapter.
    NoAdapter,
    // No answer within the time-out.
    NoAnswer,
};

using Answer = std::function<void(Finding)>;

// What a folder offers right now, read on the calling thread.
Finding folderFinding(const QString &path);

// `context` going away drops the answer. With `create`, the folder and its
// parents are made first.
void probeFolder(const QString &path, bool create, int timeoutMs, QObject *context, Answer answer);
// A BlueZ adapter on `bus` (ObjectManager.GetManagedObjects).
void probeBluetooth(QDBusConnection bus, int timeoutMs, QObject *context, Answer answer);
// A notification server on `bus` (GetServerInformation).
void probeNotificationServer(QDBusConnection bus, int timeoutMs, QObject *context, Answer answer);

} // namespace PermissionProbes
