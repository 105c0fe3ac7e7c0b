#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

class BluetoothSource;
class Notifier;
struct BluetoothSnapshot;

// The kind of a device, shown as a symbol.
enum class BTDeviceType { airpods, headphones, mouse, keyboard, trackpad, controller, generic };

// The kind a device name suggests (lower-cased, first matching row wins).
BTDeviceType classifyDeviceName(const QString &name);
// The kind BlueZ's icon name suggests, for names that say nothing.
BTDeviceType classifyDeviceIcon(const QString &icon);
QString deviceTypeName(BTDeviceType type);

// One connected device.
class BTDevice
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // Percent, or undefined without a reading.
    Q_PROPERTY(QVariant batteryLevel READ batteryLevelValue CONSTANT)
    // "airpods", "headphones", "mouse", "keyboard", "trackpad", "controller", "generic"
    Q_PROPERTY(QString deviceType READ deviceTypeText CONSTANT)
    Q_PROPERTY(bool isConnected MEMBER isConnected CONSTANT)
    Q_PROPERTY(QColor batteryColor READ batteryColor CONSTANT)
public:
    // The normalised address ("a4-83-e7-1b-2c-3d"); the stack's own name
    // for a device that reports no address.
    QString id;
    QString name;
    std::optional<int> batteryLevel;
    BTDeviceType deviceType = BTDeviceType::generic;
    bool isConnected = true;

    QVariant batteryLevelValue() const { return batteryLevel ? QVariant(*batteryLevel) : QVariant(); }
    QString deviceTypeText() const { return deviceTypeName(deviceType); }
    QColor batteryColor() const;

    // Name and kind are not compared.
    friend bool operator==(const BTDevice &a, const BTDevice &b)
    {
        return a.id == b.id && a.batteryLevel == b.batteryLevel && a.isConnected == b.isConnected;
    }
    friend bool operator!=(const BTDevice &a, const BTDevice &b) { return !(a == b); }
};

// Connected Bluetooth devices and their battery levels.
class BluetoothService : public QObject
{
    Q_OBJECT
    // BTDevice values in display order.
    Q_PROPERTY(QVariantList devices READ deviceValues NOTIFY devicesChanged)
    // An adapter is present; stands for the Bluetooth permission.
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
public:
    static constexpr int kPollIntervalMs = 60'000;
    static constexpr int kLowBattery = 20;

    // Without a source: no devices.
    explicit BluetoothService(QObject *parent = nullptr);
    // Refreshes at once, every `pollIntervalMs` and when the source
    // reports a change; low batteries go to `notifier` (may be null).
    BluetoothService(BluetoothSource *source, Notifier *notifier, QObject *parent = nullptr,
                     int pollIntervalMs = kPollIntervalMs);

    const QList<BTDevice> &devices() const { return m_devices; }
    QVariantList deviceValues() const;
    bool isAvailable() const { return m_isAvailable; }

    void refresh();

    // "a4:83:E7:1B:2C:3D" → "a4-83-e7-1b-2c-3d".
    static QString normaliseAddress(const QString &text);
    static QString normaliseAddress(const QByteArray &sixBytes);
    // With a level first, then by name in code order; stable.
    static QList<BTDevice> sortDevices(QList<BTDevice> devices);
    // Builds the published list from what the stack reports.
    static QList<BTDevice> devicesFrom(const BluetoothSnapshot &snapshot);

Q_SIGNALS:
    void devicesChanged();
    void isAvailableChanged();

private:
    void apply(const BluetoothSnapshot &snapshot);
    void checkLowBattery();
    void notifyLowBattery(const BTDevice &device);

    QPointer<BluetoothSource> m_source;
    Notifier *m_notifier = nullptr;
    QTimer m_pollingTimer;
    // Coalesces bursts of change signals into one refresh.
    QTimer m_changeTimer;
    QList<BTDevice> m_devices;
    // Devices already notified as low and still low.
    QSet<QString> m_alertedLow;
    bool m_isAvailable = false;
};
