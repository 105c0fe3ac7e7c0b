#pragma once

#include <QObject>

// Connected Bluetooth devices and their battery levels.
class BluetoothService : public QObject
{
    Q_OBJECT
public:
    explicit BluetoothService(QObject *parent = nullptr);
};
