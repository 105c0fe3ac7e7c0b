/*
 * Builds device records and answers fetch() from the snapshot the test has set.
 */
#include "FakeBluetoothSource.h"

BluetoothDeviceState bluetoothDevice(const QString &address, const std::optional<QString> &name, bool connected,
                                     std::optional<int> battery)
{
    BluetoothDeviceState d;
    // The address AA:BB gives a key ending in dev_AA_BB.
    d.key = QStringLiteral("/org/bluez/hci0/dev_") + QString(address).replace(QLatin1Char(':'), QLatin1Char('_'));
    d.address = address;
    d.name = name;
    d.connected = connected;
    d.battery = battery;
    return d;
}

void FakeBluetoothSource::fetch(std::function<void(const BluetoothSnapshot &)> done)
{
    if (answersAtOnce) {
        done(snapshot);
        return;
    }
    // The snapshot is read when the queued call runs, so changes made after fetch() still show.
    // With this as context, the call is dropped if the source is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, done] { done(snapshot); }, Qt::QueuedConnection);
}

void FakeBluetoothSource::add(const QString &address, const QString &name, std::optional<int> battery)
{
    if (!snapshot.devices)
        snapshot.devices = QList<BluetoothDeviceState>();
    snapshot.devices->append(bluetoothDevice(address, name, true, battery));
}
