#pragma once

#include "BluetoothService.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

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
    // Maps of name, symbol, hasBattery, batteryText, batterySymbol, batteryColor.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY devicesChanged)

public:
    static constexpr int kShownRows = 3;

    explicit BluetoothWidgetModel(QObject *parent = nullptr);

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);

    QString countText() const;
    bool isEmpty() const { return !m_service || m_service->devices().isEmpty(); }
    QVariantList rows() const;

    static QString kindSymbol(BTDeviceType type);
    static QString batterySymbol(int level);
    static QVariantMap row(const BTDevice &device);

Q_SIGNALS:
    void serviceChanged();
    void devicesChanged();

private:
    QPointer<BluetoothService> m_service;
};
