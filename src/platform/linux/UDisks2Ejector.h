#pragma once

#include "VolumeEjector.h"

#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QVariantMap>

// Ejecting through udisks2 on the system bus: every mounted filesystem of
// the drive is unmounted, unlocked encryption locked, then the drive is
// ejected or powered off. Only removable or ejectable drives that are not
// system disks are touched.
class UDisks2Ejector : public VolumeEjector
{
public:
    explicit UDisks2Ejector(const QDBusConnection &bus,
                            const QString &service = QStringLiteral("org.freedesktop.UDisks2"));
    void eject(const QStringList &filePaths, std::function<void(int, const QString &)> done) override;

    // The udisks2 objects: path → interface → properties.
    using Objects = QMap<QString, QMap<QString, QVariantMap>>;
    struct Step {
        QString object;
        QString interface;
        QString method;
    };
    // The calls that eject the drives holding `filePaths`, one list per
    // drive, in the order the files name them.
    static QList<QList<Step>> plan(const Objects &objects, const QStringList &filePaths);

private:
    QDBusConnection m_bus;
    QString m_service;
};
