#include "BluetoothService.h"

BluetoothService::BluetoothService(QObject *parent)
    : QObject(parent)
{
}
