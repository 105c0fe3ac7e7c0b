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
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    // Every change rebuilds the rows: device equality ignores the name.
    if (m_service)
        connect(m_service, &BluetoothService::devicesChanged, this, &BluetoothWidgetModel::devicesChanged);
    Q_EMIT serviceChanged();
    Q_EMIT devicesChanged();
}

QString BluetoothWidgetModel::countText() const
{
    if (isEmpty())
        return {};
    return QString::number(m_service->devices().size()) + QStringLiteral(" connected");
}

QVariantList BluetoothWidgetModel::rows() const
{
    QVariantList list;
    if (!m_service)
        return list;
    const QList<BTDevice> &devices = m_service->devices();
    for (qsizetype i = 0; i < devices.size() && i < kShownRows; ++i)
        list.append(row(devices.at(i)));
    return list;
}

QString BluetoothWidgetModel::kindSymbol(BTDeviceType type)
{
    // The same symbol as the device's slide in the strip.
    return LiveSlides::symbol(type);
}

QString BluetoothWidgetModel::batterySymbol(int level)
{
    if (level > 74)
        return QStringLiteral("battery.100");
    if (level >= 50)
        return QStringLiteral("battery.75");
    if (level >= 25)
        return QStringLiteral("battery.50");
    return QStringLiteral("battery.25");
}

QVariantMap BluetoothWidgetModel::row(const BTDevice &device)
{
    QVariantMap map{
        {QStringLiteral("name"), device.name},
        {QStringLiteral("symbol"), kindSymbol(device.deviceType)},
        {QStringLiteral("hasBattery"), device.batteryLevel.has_value()},
        {QStringLiteral("batteryColor"), device.batteryColor()},
        {QStringLiteral("batteryText"), QString()},
        {QStringLiteral("batterySymbol"), QString()},
    };
    if (device.batteryLevel) {
        map.insert(QStringLiteral("batteryText"), QString(QString::number(*device.batteryLevel) + QLatin1Char('%')));
        map.insert(QStringLiteral("batterySymbol"), batterySymbol(*device.batteryLevel));
    }
    return map;
}
