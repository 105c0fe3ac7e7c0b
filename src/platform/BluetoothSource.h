#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One device known to the Bluetooth stack.
struct BluetoothDeviceState {
    // The source's own stable name for the device (never empty).
    QString key;
    // As reported ("A4:83:E7:1B:2C:3D"); empty when the stack gives none.
    QString address;
    std::optional<QString> name;
    // A freedesktop icon name the stack derives from the device class.
    QString icon;
    bool connected = false;
    // Percent from the device's own battery service, unchecked.
    std::optional<int> battery;
};

// A battery reading of a HID device, by its address as text, unchecked.
struct HidBatteryReading {
    QString address;
    int percent = 0;
};

struct BluetoothSnapshot {
    // An adapter is present (stands for the Bluetooth permission).
    bool adapterPresent = false;
    // Nothing when the stack could not be asked.
    std::optional<QList<BluetoothDeviceState>> devices;
    QList<HidBatteryReading> hidBatteries;
};

// The Bluetooth stack: devices and battery levels, read asynchronously.
class BluetoothSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothSource() override;

    // Reads the stack; `done` runs later on this object's thread.
    virtual void fetch(std::function<void(const BluetoothSnapshot &)> done) = 0;

Q_SIGNALS:
    // Devices, connections or batteries may have changed.
    void changed();
};
