#pragma once

#include "BluetoothService.h"
#include "ValueListModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One device row of the zone.
struct DeviceRow {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool hasBattery MEMBER hasBattery)
    // "80%", empty without a level.
    Q_PROPERTY(QString batteryText MEMBER batteryText)
    Q_PROPERTY(QString batterySymbol MEMBER batterySymbol)
    Q_PROPERTY(QColor batteryColor MEMBER batteryColor)
public:
    QString name;
    QString symbol;
    bool hasBattery = false;
    QString batteryText;
    QString batterySymbol;
    QColor batteryColor;
    bool operator==(const DeviceRow &) const = default;
};

// The Bluetooth zone: the count of connected devices and the first three
// of them, in the service's order.
class BluetoothWidgetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The shared BluetoothService (null: no devices).
    Q_PROPERTY(BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // "N connected", empty without devices.
    Q_PROPERTY(QString countText READ countText NOTIFY devicesChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY devicesChanged)
    // The first devices (DeviceRow).
    Q_PROPERTY(ValueListModelBase *rows READ rowModel CONSTANT)

public:
    static constexpr int kShownRows = 3;

    explicit BluetoothWidgetModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);

    QString countText() const;
    bool isEmpty() const { return !m_service || m_service->devices().isEmpty(); }
    const ValueListModel<DeviceRow> &rows() const { return m_rows; }
    ValueListModelBase *rowModel() { return &m_rows; }

    static QString kindSymbol(BTDeviceType type);
    static QString batterySymbol(int level);
    static DeviceRow row(const BTDevice &device);

Q_SIGNALS:
    void serviceChanged();
    void devicesChanged();

private:
    void update();

    QPointer<BluetoothService> m_service;
    ValueListModel<DeviceRow> m_rows;
};
