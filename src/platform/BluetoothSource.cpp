/*
 * Gives the abstract Bluetooth interface's virtual destructor its one definition.
 */
#include "BluetoothSource.h"

BluetoothSource::~BluetoothSource() = default;
