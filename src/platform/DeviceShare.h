#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// A device that files can be sent to.
struct ShareDevice {
    QString id;
    QString name;
};

// Sending files to a nearby device (KDE Connect on Linux). Asynchronous:
// each callback runs once, on the thread that made the call.
class DeviceShare
{
public:
    virtual ~DeviceShare();
    // The reachable, paired devices; `error` is empty on success.
    virtual void listDevices(std::function<void(const QList<ShareDevice> &devices, const QString &error)> done) = 0;
    virtual void share(const QString &deviceId, const QList<QUrl> &files,
                       std::function<void(const QString &error)> done) = 0;
};
