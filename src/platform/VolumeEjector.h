#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Unmounting and ejecting the removable drives that files are on.
// Asynchronous: the callback runs once, on the thread that made the call.
class VolumeEjector
{
public:
    virtual ~VolumeEjector();
    // Ejects each removable drive holding one of the files, once per drive.
    // Files on system disks or on no drive are skipped. `error` is the
    // first refusal; `ejected` counts the drives ejected before it.
    virtual void eject(const QStringList &filePaths, std::function<void(int ejected, const QString &error)> done) = 0;
};
