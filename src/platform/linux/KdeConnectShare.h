#pragma once

#include "DeviceShare.h"

#include <QDBusConnection>

// Sends files to phones and computers paired through KDE Connect, over its
// daemon's session-bus interface.
class KdeConnectShare : public DeviceShare
{
public:
    explicit KdeConnectShare(const QDBusConnection &bus, const QString &service = QStringLiteral("org.kde.kdeconnect"));
    void listDevices(std::function<void(const QList<ShareDevice> &, const QString &)> done) override;
    void share(const QString &deviceId, const QList<QUrl> &files, std::function<void(const QString &)> done) override;

private:
    QDBusConnection m_bus;
    QString m_service;
};
