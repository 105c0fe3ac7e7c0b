#pragma once

#include "BluetoothSource.h"

#include <optional>

// A device as BlueZ would list it, keyed by its object path.
BluetoothDeviceState bluetoothDevice(const QString &address, const std::optional<QString> &name, bool connected = true,
                                     std::optional<int> battery = std::nullopt);

// A Bluetooth stack whose state the test sets. Answers on a later turn of
// the event loop, as the real stack does, unless made to answer at once.
class FakeBluetoothSource final : public BluetoothSource
{
public:
    enum Mode { Later, AtOnce };
    explicit FakeBluetoothSource(Mode mode = Later)
        : answersAtOnce(mode == AtOnce)
    {
    }

    // An adapter and no devices until the test says otherwise.
    BluetoothSnapshot snapshot{true, QList<BluetoothDeviceState>(), {}};
    bool answersAtOnce = false;

    void fetch(std::function<void(const BluetoothSnapshot &)> done) override;

    void setDevices(const QList<BluetoothDeviceState> &devices) { snapshot.devices = devices; }
    void add(const QString &address, const QString &name, std::optional<int> battery = std::nullopt);
};
