/*
 * Turns the Bluetooth service's device list into a few display rows and a count text. A new
 * service and each devicesChanged signal both lead to update(), which rebuilds the rows from
 * scratch and then announces them; without a service the rows become empty.
 */
#include "BluetoothWidgetModel.h"

#include "LiveSlide.h"

BluetoothWidgetModel::BluetoothWidgetModel(QObject *parent)
    : QObject(parent)
{
}

void BluetoothWidgetModel::setService(BluetoothService *service)
{
    if (service == m_service)
        return;
    // Without this the former service would go on triggering update().
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    // Every change rebuilds the rows: device equality ignores the name.
    if (m_service)
        connect(m_service, &BluetoothService::devicesChanged, this, &BluetoothWidgetModel::update);
    Q_EMIT serviceChanged();
    update();
}

void BluetoothWidgetModel::update()
{
    QList<DeviceRow> rows;
    if (m_service) {
        const QList<BTDevice> &devices = m_service->devices();
        // Only the rows are capped; countText() counts the whole list, so five devices give three
        // rows and "5 connected".
        for (qsizetype i = 0; i < devices.size() && i < kShownRows; ++i)
            rows.append(row(devices.at(i)));
    }
    m_rows.assign(rows);
    Q_EMIT devicesChanged();
}

QString BluetoothWidgetModel::countText() const
{
    // This covers a null service as well, so the pointer can be used below.
    if (isEmpty())
        return {};
    return QString::number(m_service->devices().size()) + QStringLiteral(" connected");
}

QString BluetoothWidgetModel::kindSymbol(BTDeviceType type)
{
    // The same symbol as the device's slide in the strip.
    return LiveSlides::symbol(type);
}

QString BluetoothWidgetModel::batterySymbol(int level)
{
    // Each band is named by its upper end: 75 and above gives 100, 50 to 74 gives 75, 25 to 49
    // gives 50, and anything lower 25.
    if (level > 74)
        return QStringLiteral("battery.100");
    if (level >= 50)
        return QStringLiteral("battery.75");
    if (level >= 25)
        return QStringLiteral("battery.50");
    return QStringLiteral("battery.25");
}

DeviceRow BluetoothWidgetModel::row(const BTDevice &device)
{
    DeviceRow row;
    row.name = device.name;
    row.symbol = kindSymbol(device.deviceType);
    row.hasBattery = device.batteryLevel.has_value();
    row.batteryColor = device.batteryColor();
    // Without a level, text and symbol stay empty and hasBattery is false.
    if (device.batteryLevel) {
        row.batteryText = QString::number(*device.batteryLevel) + QLatin1Char('%');
        row.batterySymbol = batterySymbol(*device.batteryLevel);
    }
    return row;
}
