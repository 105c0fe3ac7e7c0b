#pragma once

#include "BluetoothSource.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

// BlueZ on the system bus (org.bluez.Device1, org.bluez.Battery1) and the
// kernel's HID battery entries under power_supply for devices whose
// battery BlueZ does not report.
class BluezBluetoothSource final : public BluetoothSource
{
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 5000;

    explicit BluezBluetoothSource(const QDBusConnection &bus,
                                  const QString &powerSupplyRoot = QStringLiteral("/sys/class/power_supply"),
                                  QObject *parent = nullptr);

    void fetch(std::function<void(const BluetoothSnapshot &)> done) override;

    // The HID battery entries of a power_supply folder ("hid-<address>-battery").
    static QList<HidBatteryReading> readHidBatteries(const QString &root);

private Q_SLOTS:
    void onBusSignal();
    void onPropertiesChanged(const QString &interface, const QVariantMap &values, const QStringList &invalidated);

private:
    void finish(quint64 serial, BluetoothSnapshot snapshot, std::function<void(const BluetoothSnapshot &)> done);
    // Hands on the snapshot of fetch `serial` unless a newer one has been.
    void deliver(quint64 serial, const BluetoothSnapshot &snapshot,
                 const std::function<void(const BluetoothSnapshot &)> &done);

    QDBusConnection m_bus;
    const QString m_powerSupplyRoot;
    QDBusServiceWatcher *m_watcher = nullptr;
    // Fetches answer out of order (the battery reads run on a pool): the
    // serial of the last fetch started, and of the newest handed on.
    quint64 m_requested = 0;
    quint64 m_delivered = 0;
};
