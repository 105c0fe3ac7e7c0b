#include "BluezBluetoothSource.h"

#include "DBusReply.h"

#include "FutureWatch.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kBattery = QStringLiteral("org.bluez.Battery1");

using Interfaces = QMap<QString, QVariantMap>;

std::optional<QString> stringProperty(const QVariantMap &props, const QString &key)
{
    const QVariant v = props.value(key);
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

BluetoothSnapshot snapshotOf(const QMap<QString, Interfaces> &objects)
{
    BluetoothSnapshot snapshot;
    QList<BluetoothDeviceState> devices;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const Interfaces &ifaces = it.value();
        if (ifaces.contains(kAdapter))
            snapshot.adapterPresent = true;
        if (!ifaces.contains(kDevice))
            continue;
        const QVariantMap &props = ifaces.value(kDevice);
        BluetoothDeviceState d;
        d.key = it.key();
        d.address = stringProperty(props, QStringLiteral("Address")).value_or(QString());
        // The alias is the user's name for the device, else its own name.
        const auto name = stringProperty(props, QStringLiteral("Name"));
        const auto alias = stringProperty(props, QStringLiteral("Alias"));
        if (name)
            d.name = alias.value_or(*name);
        d.icon = stringProperty(props, QStringLiteral("Icon")).value_or(QString());
        const QVariant connected = props.value(QStringLiteral("Connected"));
        d.connected = connected.metaType().id() == QMetaType::Bool && connected.toBool();
        if (ifaces.contains(kBattery)) {
            const QVariant pct = ifaces.value(kBattery).value(QStringLiteral("Percentage"));
            if (pct.metaType().id() == QMetaType::UChar)
                d.battery = int(pct.value<uchar>());
        }
        devices.append(d);
    }
    snapshot.devices = devices;
    return snapshot;
}

} // namespace

BluezBluetoothSource::BluezBluetoothSource(const QDBusConnection &bus, const QString &powerSupplyRoot,
                                           QObject *parent)
    : BluetoothSource(parent), m_bus(bus), m_powerSupplyRoot(powerSupplyRoot)
{
    if (!m_bus.isConnected()) {
        qCInfo(lcServices) << "no system bus: Bluetooth devices stay empty";
        return;
    }
    m_watcher = new QDBusServiceWatcher(kService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &BluetoothSource::changed);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &BluetoothSource::changed);
    m_bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                  SLOT(onBusSignal()));
    m_bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(onBusSignal()));
    // Any object of the service: devices, their batteries, adapters.
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

void BluezBluetoothSource::onPropertiesChanged(const QString &interface, const QVariantMap &values,
                                               const QStringList &invalidated)
{
    // Signal strength and discovery chatter change nothing shown.
    static const QStringList deviceKeys{QStringLiteral("Connected"), QStringLiteral("Name"),
                                        QStringLiteral("Alias"), QStringLiteral("Address"), QStringLiteral("Icon")};
    if (interface == kBattery) {
        Q_EMIT changed();
        return;
    }
    if (interface != kDevice)
        return;
    for (const QString &key : deviceKeys) {
        if (values.contains(key) || invalidated.contains(key)) {
            Q_EMIT changed();
            return;
        }
    }
}

void BluezBluetoothSource::onBusSignal()
{
    Q_EMIT changed();
}

void BluezBluetoothSource::fetch(std::function<void(const BluetoothSnapshot &)> done)
{
    const quint64 serial = ++m_requested;
    if (!m_bus.isConnected()) {
        QMetaObject::invokeMethod(
            this, [this, serial, done] { deliver(serial, BluetoothSnapshot{}, done); }, Qt::QueuedConnection);
        return;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("GetManagedObjects"));
    DBusReply::whenDone(m_bus.asyncCall(call, kCallTimeoutMs), this, [this, serial, done](const QDBusMessage &reply) {
        const auto objects = DBusReply::managedObjects(reply);
        if (!objects) {
            if (reply.type() == QDBusMessage::ErrorMessage)
                qCDebug(lcServices) << "BlueZ not available:" << reply.errorName();
            QMetaObject::invokeMethod(
                this, [this, serial, done] { deliver(serial, BluetoothSnapshot{}, done); }, Qt::QueuedConnection);
            return;
        }
        finish(serial, snapshotOf(*objects), done);
    });
}

void BluezBluetoothSource::finish(quint64 serial, BluetoothSnapshot snapshot,
                                  std::function<void(const BluetoothSnapshot &)> done)
{
    // Reading a HID battery may wake the device: off this thread.
    whenReady(this, QtConcurrent::run(&BluezBluetoothSource::readHidBatteries, m_powerSupplyRoot),
              [this, serial, snapshot, done](const QList<HidBatteryReading> &readings) mutable {
                  snapshot.hidBatteries = readings;
                  deliver(serial, snapshot, done);
              });
}

void BluezBluetoothSource::deliver(quint64 serial, const BluetoothSnapshot &snapshot,
                                   const std::function<void(const BluetoothSnapshot &)> &done)
{
    // An older state arriving after a newer one would undo it.
    if (serial <= m_delivered)
        return;
    m_delivered = serial;
    done(snapshot);
}

QList<HidBatteryReading> BluezBluetoothSource::readHidBatteries(const QString &root)
{
    QList<HidBatteryReading> readings;
    const QDir dir(root);
    const QStringList entries = dir.entryList({QStringLiteral("hid-*-battery")},
                                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    const auto readValue = [](const QString &path) -> QByteArray {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.read(32).trimmed();
    };
    for (const QString &entry : entries) {
        const QString path = dir.filePath(entry);
        if (readValue(path + QStringLiteral("/scope")) != "Device")
            continue;
        bool ok = false;
        const int percent = readValue(path + QStringLiteral("/capacity")).toInt(&ok);
        if (!ok)
            continue;
        const QString address = entry.mid(4, entry.size() - 4 - 8);
        readings.append(HidBatteryReading{address, percent});
    }
    return readings;
}
