/*
 * Keeps a live copy of BlueZ's D-Bus objects and makes Bluetooth snapshots from it on request. A
 * full listing fills m_objects; interface and property signals then patch it or, where they
 * cannot, bring a new listing. m_state decides how a fetch goes: it waits in m_waiting while a
 * listing runs, and otherwise gets the copy, or an empty snapshot without BlueZ. HID battery
 * values, read on a worker thread, join the copy before deliver() hands it over. Two running
 * numbers keep order: m_load drops outdated listings, m_delivered overtaken fetches.
 */
#include "BluezBluetoothSource.h"

#include "DBusReply.h"

#include "FutureWatch.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <algorithm>

namespace {

const QString kService = QStringLiteral("org.bluez");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");
const QString kBattery = QStringLiteral("org.bluez.Battery1");

using DBusReply::Interfaces;

// What a device row shows; signal strength and discovery chatter change nothing.
const QStringList kDeviceKeys{QStringLiteral("Connected"), QStringLiteral("Name"), QStringLiteral("Alias"),
                              QStringLiteral("Address"), QStringLiteral("Icon")};

bool isShown(const QString &interface)
{
    return interface == kAdapter || interface == kDevice || interface == kBattery;
}

// Checks the type rather than converting, so a property of another type counts as missing.
std::optional<QString> stringProperty(const QVariantMap &props, const QString &key)
{
    const QVariant v = props.value(key);
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

// Walks the map in key order, so devices come out sorted by object path and keep their order
// between snapshots. One object may carry several interfaces; a battery is looked up only on an
// object that is also a device.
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
        // An alias without a Name is not used, and the name then keeps its default.
        if (name)
            d.name = alias.value_or(*name);
        d.icon = stringProperty(props, QStringLiteral("Icon")).value_or(QString());
        const QVariant connected = props.value(QStringLiteral("Connected"));
        d.connected = connected.metaType().id() == QMetaType::Bool && connected.toBool();
        if (ifaces.contains(kBattery)) {
            const QVariant pct = ifaces.value(kBattery).value(QStringLiteral("Percentage"));
            // The percentage is a D-Bus byte, which Qt delivers as uchar: byte 80 becomes 80.
            // Another type leaves the battery unset.
            if (pct.metaType().id() == QMetaType::UChar)
                d.battery = int(pct.value<uchar>());
        }
        devices.append(d);
    }
    snapshot.devices = devices;
    return snapshot;
}

} // namespace

BluezBluetoothSource::BluezBluetoothSource(const QDBusConnection &bus, const QString &powerSupplyRoot, QObject *parent)
    : BluetoothSource(parent)
    , m_bus(bus)
    , m_powerSupplyRoot(powerSupplyRoot)
{
    if (!m_bus.isConnected()) {
        qCInfo(lcServices) << "no system bus: Bluetooth devices stay empty";
        return;
    }
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // A BlueZ that comes back (or another one) is listed afresh.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // An empty new owner means the service left the bus. A direct change of owner
                // lands in load(), whose new number also discards an answer still due from the old
                // one.
                if (!newOwner.isEmpty()) {
                    load();
                    return;
                }
                forget();
                Q_EMIT changed();
            });
    m_bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesAdded"), this,
                  SLOT(onInterfacesAdded(QDBusMessage)));
    m_bus.connect(kService, QStringLiteral("/"), kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(onInterfacesRemoved(QDBusMessage)));
    // Any object of the service: devices, their batteries, adapters.
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    // Comes after the subscriptions, so no change can fall between the listing and the first
    // signal.
    load();
}

void BluezBluetoothSource::load()
{
    // Each listing carries its own number. If listing 3 starts while 2 is in flight, the answer to
    // 2 finds m_load at 3 and is dropped. m_objects keeps its old content until the answer comes.
    const quint64 load = ++m_load;
    m_state = State::Loading;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kObjectManager,
                                                             QStringLiteral("GetManagedObjects"));
    DBusReply::whenDone(m_bus.asyncCall(call, kCallTimeoutMs), this,
                        [this, load](const QDBusMessage &reply) { onLoaded(load, reply); });
}

void BluezBluetoothSource::onLoaded(quint64 load, const QDBusMessage &reply)
{
    if (load != m_load)
        return;
    // Signals that came before this answer are in it already.
    auto objects = DBusReply::managedObjects(reply);
    if (objects) {
        m_objects = std::move(*objects);
        m_state = State::Ready;
        m_retry = false;
    } else {
        if (reply.type() == QDBusMessage::ErrorMessage)
            qCDebug(lcServices) << "BlueZ not available:" << reply.errorName();
        m_objects.clear();
        m_state = State::Unavailable;
        // Without BlueZ the watcher says when it comes; a BlueZ that did
        // not answer is asked again at the next fetch.
        m_retry = DBusReply::outcomeOf(reply) != DBusReply::Outcome::Unavailable;
    }
    // Fetches that waited get the news with their answer; a listing of
    // its own (BlueZ came, or the list was out of step) is announced.
    // Never both, so a failing BlueZ cannot keep fetches and listings
    // chasing each other.
    if (m_waiting.empty())
        Q_EMIT changed();
    // Must follow the check above, since it empties m_waiting.
    answerWaiting();
}

void BluezBluetoothSource::forget()
{
    // An answer still on its way describes the BlueZ that left.
    ++m_load;
    m_objects.clear();
    m_state = State::Unavailable;
    m_retry = false;
    // The state is already Unavailable here, so the waiting fetches get empty snapshots instead of
    // being left without an answer.
    answerWaiting();
}

void BluezBluetoothSource::onInterfacesAdded(const QDBusMessage &message)
{
    // The signature check guarantees the two arguments, with the types unpacked below.
    if (message.signature() != QLatin1String("oa{sa{sv}}"))
        return;
    if (m_state == State::Unavailable) {
        // BlueZ talks but was not listed: the fetch this brings lists it.
        if (m_retry)
            Q_EMIT changed();
        return;
    }
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    const Interfaces added = DBusReply::interfaces(message.arguments().at(1).value<QDBusArgument>());
    bool shown = false;
    // Creates the entry for a new path. While a listing is in flight the merge still happens, but
    // its answer replaces the whole map.
    Interfaces &interfaces = m_objects[path];
    for (auto it = added.cbegin(); it != added.cend(); ++it) {
        interfaces.insert(it.key(), it.value());
        shown = shown || isShown(it.key());
    }
    if (shown)
        Q_EMIT changed();
}

void BluezBluetoothSource::onInterfacesRemoved(const QDBusMessage &message)
{
    if (message.signature() != QLatin1String("oas") || m_state == State::Unavailable)
        return;
    const QString path = message.arguments().at(0).value<QDBusObjectPath>().path();
    const QStringList removed = message.arguments().at(1).toStringList();
    const auto object = m_objects.find(path);
    if (object == m_objects.end())
        return;
    bool shown = false;
    // The removal stands left of the "or", so it runs for every interface even after one that is
    // shown has been found.
    for (const QString &interface : removed)
        shown = (object->remove(interface) > 0 && isShown(interface)) || shown;
    if (object->isEmpty())
        m_objects.erase(object);
    if (shown)
        Q_EMIT changed();
}

void BluezBluetoothSource::onPropertiesChanged(const QDBusMessage &message)
{
    if (message.signature() != QLatin1String("sa{sv}as"))
        return;
    // Adapter properties are ignored because a snapshot tells only whether an adapter exists,
    // which the interface signals cover.
    const QString interface = message.arguments().at(0).toString();
    if (interface != kDevice && interface != kBattery)
        return;
    const QVariantMap values = qdbus_cast<QVariantMap>(message.arguments().at(1));
    const QStringList invalidated = message.arguments().at(2).toStringList();
    // Every battery property counts, but only the listed device keys do: a signal with nothing but
    // RSSI ends below without a listing or a changed().
    const auto shows = [&](const QString &key) { return interface == kBattery || kDeviceKeys.contains(key); };
    const bool changesShown = std::any_of(values.keyBegin(), values.keyEnd(), shows);
    const bool forgetsShown = std::any_of(invalidated.cbegin(), invalidated.cend(), shows);
    if (!changesShown && !forgetsShown)
        return;
    switch (m_state) {
    case State::Loading:
        return; // the listing in flight has it
    case State::Unavailable:
        if (m_retry)
            Q_EMIT changed();
        return;
    case State::Ready:
        break;
    }
    const auto object = m_objects.find(message.path());
    if (forgetsShown || object == m_objects.end() || !object->contains(interface)) {
        // A value to ask for again, or an object the list never saw:
        // list everything afresh rather than guess.
        load();
        return;
    }
    QVariantMap &props = (*object)[interface];
    // Only the keys in the signal are overwritten. One that carries just Connected leaves the
    // listed Name and Icon in place.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        props.insert(it.key(), it.value());
    Q_EMIT changed();
}

// Numbers the request, then answers from the copy or queues it. When a retry is due, load() sets
// the state to Loading, so this same fetch waits for the new listing.
void BluezBluetoothSource::fetch(Done done)
{
    const quint64 serial = ++m_requested;
    if (m_state == State::Unavailable && m_retry)
        load();
    if (m_state == State::Loading) {
        m_waiting.emplace_back(serial, std::move(done));
        return;
    }
    answer(serial, done);
}

void BluezBluetoothSource::answerWaiting()
{
    // Takes the list out first, so each waiting fetch is answered once and m_waiting is empty for
    // those that follow.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[serial, done] : waiting)
        answer(serial, done);
}

void BluezBluetoothSource::answer(quint64 serial, const Done &done)
{
    if (m_state != State::Ready) {
        // Queued so that `done` does not run inside fetch(). With this object as context, the call
        // is dropped if the object is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, serial, done] { deliver(serial, BluetoothSnapshot{}, done); }, Qt::QueuedConnection);
        return;
    }
    finish(serial, snapshotOf(m_objects), done);
}

void BluezBluetoothSource::finish(quint64 serial, BluetoothSnapshot snapshot, Done done)
{
    // Reading a HID battery may wake the device: off this thread.
    whenReady(this, QtConcurrent::run(&BluezBluetoothSource::readHidBatteries, m_powerSupplyRoot),
              [this, serial, snapshot, done](const QList<HidBatteryReading> &readings) mutable {
                  snapshot.hidBatteries = readings;
                  deliver(serial, snapshot, done);
              });
}

void BluezBluetoothSource::deliver(quint64 serial, const BluetoothSnapshot &snapshot, const Done &done)
{
    // An older state arriving after a newer one would undo it.
    if (serial <= m_delivered)
        return;
    m_delivered = serial;
    done(snapshot);
}

// Static and free of member access, as it runs on a worker thread. An entry is skipped when its
// scope is not "Device" or its capacity is not a number; a file that cannot be opened reads as
// empty and fails the same tests.
QList<HidBatteryReading> BluezBluetoothSource::readHidBatteries(const QString &root)
{
    QList<HidBatteryReading> readings;
    const QDir dir(root);
    const QStringList entries =
        dir.entryList({QStringLiteral("hid-*-battery")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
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
        // Cuts the 4 characters of "hid-" and the 8 of "-battery": "hid-abc-battery" has 15, so 3
        // are taken from position 4, giving "abc".
        const QString address = entry.mid(4, entry.size() - 4 - 8);
        readings.append(HidBatteryReading{address, percent});
    }
    return readings;
}
