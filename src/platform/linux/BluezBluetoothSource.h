#pragma once

#include "BluetoothSource.h"

#include <QDBusConnection>
#include <QMap>
#include <QVariantMap>

#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;

// BlueZ on the system bus (org.bluez.Device1, org.bluez.Battery1) and the
// kernel's HID battery entries under power_supply for devices whose
// battery BlueZ does not report. BlueZ's objects are listed once when it
// appears on the bus and then followed through its InterfacesAdded,
// InterfacesRemoved and PropertiesChanged signals.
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
    void onInterfacesAdded(const QDBusMessage &message);
    void onInterfacesRemoved(const QDBusMessage &message);
    void onPropertiesChanged(const QDBusMessage &message);

private:
    using Done = std::function<void(const BluetoothSnapshot &)>;
    // Interface name -> properties, of one object.
    using Interfaces = QMap<QString, QVariantMap>;
    enum class State { Unavailable, Loading, Ready };

    // Lists BlueZ's objects afresh; fetches asked meanwhile wait for it.
    void load();
    void onLoaded(quint64 load, const QDBusMessage &reply);
    void forget();
    void answerWaiting();
    void answer(quint64 serial, const Done &done);
    void finish(quint64 serial, BluetoothSnapshot snapshot, Done done);
    // Hands on the snapshot of fetch `serial` unless a newer one has been.
    void deliver(quint64 serial, const BluetoothSnapshot &snapshot, const Done &done);

    QDBusConnection m_bus;
    const QString m_powerSupplyRoot;
    QDBusServiceWatcher *m_watcher = nullptr;
    State m_state = State::Unavailable;
    // The last listing failed with BlueZ present (an error, no answer).
    bool m_retry = false;
    // Object path -> its interfaces, as BlueZ last said.
    QMap<QString, Interfaces> m_objects;
    // The listing in flight; an answer to an older one is dropped.
    quint64 m_load = 0;
    std::vector<std::pair<quint64, Done>> m_waiting;
    // Fetches answer out of order (the battery reads run on a pool): the
    // serial of the last fetch started, and of the newest handed on.
    quint64 m_requested = 0;
    quint64 m_delivered = 0;
};
