/*
 * Turns snapshots from a Bluetooth source into a sorted list of connected devices, each with a
 * kind and, where known, a battery level. A poll timer and a short change timer both lead to
 * refresh(), which asks the source for a snapshot; apply() then replaces the list, announces it
 * and looks for low batteries. The ids already alerted are carried from one snapshot to the next,
 * so a device is not reported again while it stays low.
 */
#include "BluetoothService.h"

#include "BluetoothSource.h"
#include "Notifier.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace {

// An initializer_list does not own its elements, so build a Row in place, as the static table
// does, and do not assign it from a temporary list.
struct Row {
    BTDeviceType type;
    std::initializer_list<const char *> texts;
};

} // namespace

BTDeviceType classifyDeviceName(const QString &name)
{
    // Row order decides when several texts match: "Mouse Keyboard Set" is a mouse because that row
    // comes first. The texts must be lower case, since they are searched for in the lower-cased
    // name.
    static const std::array<Row, 6> rows{{
        {BTDeviceType::airpods, {"airpod"}},
        {BTDeviceType::headphones, {"headphone", "headset", "buds", "earphone", "wh-", "wf-", "mx sound", "tune"}},
        {BTDeviceType::mouse, {"mouse", "mx master", "mx anywhere"}},
        {BTDeviceType::keyboard, {"keyboard", "mx keys"}},
        {BTDeviceType::trackpad, {"trackpad"}},
        {BTDeviceType::controller, {"controller", "dualshock", "dualsense", "xbox", "gamepad"}},
    }};
    const QString lower = name.toLower();
    for (const Row &row : rows) {
        for (const char *text : row.texts) {
            if (lower.contains(QLatin1String(text)))
                return row.type;
        }
    }
    return BTDeviceType::generic;
}

// Matches the whole icon name, unlike the substring search on device names. Tablets count as
// trackpads, and an unknown icon gives generic.
BTDeviceType classifyDeviceIcon(const QString &icon)
{
    if (icon == QLatin1String("audio-headphones") || icon == QLatin1String("audio-headset"))
        return BTDeviceType::headphones;
    if (icon == QLatin1String("input-mouse"))
        return BTDeviceType::mouse;
    if (icon == QLatin1String("input-keyboard"))
        return BTDeviceType::keyboard;
    if (icon == QLatin1String("input-tablet"))
        return BTDeviceType::trackpad;
    if (icon == QLatin1String("input-gaming"))
        return BTDeviceType::controller;
    return BTDeviceType::generic;
}

// These texts reach QML through BTDevice's deviceType property, so changing one changes what
// bindings compare against.
QString deviceTypeName(BTDeviceType type)
{
    switch (type) {
    case BTDeviceType::airpods:
        return QStringLiteral("airpods");
    case BTDeviceType::headphones:
        return QStringLiteral("headphones");
    case BTDeviceType::mouse:
        return QStringLiteral("mouse");
    case BTDeviceType::keyboard:
        return QStringLiteral("keyboard");
    case BTDeviceType::trackpad:
        return QStringLiteral("trackpad");
    case BTDeviceType::controller:
        return QStringLiteral("controller");
    case BTDeviceType::generic:
        break;
    }
    return QStringLiteral("generic");
}

QColor BTDevice::batteryColor() const
{
    // Tested first because the comparisons below dereference the optional.
    if (!batteryLevel)
        return QColor::fromRgbF(1, 1, 1, 0.5);
    // 19 is red, 20 to 39 orange, 40 and above green. The 20 equals kLowBattery but is written
    // separately, so the two have to be changed together.
    if (*batteryLevel < 20)
        return QColor(0xff, 0x3b, 0x30);
    if (*batteryLevel < 40)
        return QColor::fromRgbF(1.0f, 0.6f, 0.0f);
    return QColor::fromRgbF(0.3f, 0.9f, 0.5f);
}

BluetoothService::BluetoothService(QObject *parent)
    : BluetoothService(nullptr, nullptr, parent)
{
}

BluetoothService::BluetoothService(BluetoothSource *source, Notifier *notifier, QObject *parent, int pollIntervalMs)
    : QObject(parent)
    , m_source(source)
    , m_notifier(notifier)
{
    m_pollingTimer.setInterval(pollIntervalMs);
    // A very coarse timer works in whole seconds, which would distort an interval below one
    // second.
    m_pollingTimer.setTimerType(pollIntervalMs >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    connect(&m_pollingTimer, &QTimer::timeout, this, &BluetoothService::refresh);
    // Each change signal restarts this single shot, so the refresh comes 100 ms after the last
    // signal of a burst. The poll timer runs on regardless.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(100);
    connect(&m_changeTimer, &QTimer::timeout, this, &BluetoothService::refresh);
    if (m_source) {
        connect(m_source, &BluetoothSource::changed, &m_changeTimer, qOverload<>(&QTimer::start));
        refresh();
    }
    m_pollingTimer.start();
}

QVariantList BluetoothService::deviceValues() const
{
    QVariantList values;
    values.reserve(m_devices.size());
    for (const BTDevice &d : m_devices)
        values.append(QVariant::fromValue(d));
    return values;
}

QString BluetoothService::normaliseAddress(const QString &text)
{
    // Yields the same form as the byte overload, so that addresses from either can be compared.
    // The text is not checked to be an address.
    QString out = text;
    out.replace(QLatin1Char(':'), QLatin1Char('-'));
    return out.toLower();
}

QString BluetoothService::normaliseAddress(const QByteArray &sixBytes)
{
    if (sixBytes.size() != 6)
        return {};
    QStringList parts;
    // The uchar cast stops a byte such as 0xa4 from being sign-extended where char is signed. The
    // width of two keeps the leading zero: 5 becomes "05".
    for (const char byte : sixBytes)
        parts.append(QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')));
    return parts.join(QLatin1Char('-'));
}

QList<BTDevice> BluetoothService::sortDevices(QList<BTDevice> devices)
{
    std::stable_sort(devices.begin(), devices.end(), [](const BTDevice &a, const BTDevice &b) {
        // Only the presence of a level counts here, not its value: 5% and 90% sort by name.
        if (a.batteryLevel.has_value() != b.batteryLevel.has_value())
            return a.batteryLevel.has_value();
        // Compares code units, so "Zed" comes before "apple".
        return a.name < b.name;
    });
    return devices;
}

QList<BTDevice> BluetoothService::devicesFrom(const BluetoothSnapshot &snapshot)
{
    const auto inRange = [](int level) { return level >= 0 && level <= 100; };
    // Battery readings by normalised address, for the lookup below. A later reading for the same
    // address replaces an earlier one.
    QHash<QString, int> levels;
    for (const HidBatteryReading &r : snapshot.hidBatteries) {
        const QString address = normaliseAddress(r.address);
        if (!address.isEmpty() && inRange(r.percent))
            levels.insert(address, r.percent);
    }
    QList<BTDevice> devices;
    for (const BluetoothDeviceState &state : snapshot.devices.value_or(QList<BluetoothDeviceState>())) {
        if (!state.connected)
            continue;
        BTDevice d;
        const QString address = normaliseAddress(state.address);
        // Devices without an address must not share one identity.
        d.id = address.isEmpty() ? state.key : address;
        d.name = state.name.value_or(QStringLiteral("Unknown"));
        // The device's own level wins. If it is absent or out of range, say 120, the reading with
        // the same address is used instead; failing that, the level stays unset.
        if (state.battery && inRange(*state.battery))
            d.batteryLevel = *state.battery;
        else if (!address.isEmpty() && levels.contains(address))
            d.batteryLevel = levels.value(address);
        // The icon is consulted only when the name gives no kind.
        d.deviceType = classifyDeviceName(d.name);
        if (d.deviceType == BTDeviceType::generic)
            d.deviceType = classifyDeviceIcon(state.icon);
        d.isConnected = true;
        devices.append(d);
    }
    return sortDevices(devices);
}

void BluetoothService::refresh()
{
    if (!m_source)
        return;
    // The callback may run after this object is destroyed; the guarded pointer is null by then and
    // the answer is dropped.
    QPointer<BluetoothService> self(this);
    m_source->fetch([self](const BluetoothSnapshot &snapshot) {
        if (self)
            self->apply(snapshot);
    });
}

void BluetoothService::apply(const BluetoothSnapshot &snapshot)
{
    // Availability is signalled only when it changes, while the device list is announced with
    // every snapshot.
    if (m_isAvailable != snapshot.adapterPresent) {
        m_isAvailable = snapshot.adapterPresent;
        Q_EMIT isAvailableChanged();
    }
    m_devices = devicesFrom(snapshot);
    Q_EMIT devicesChanged();
    // A snapshot without a device list leaves m_devices empty. Checking it would clear the alerted
    // ids, and the same low devices would be notified again by the next full snapshot.
    if (snapshot.devices)
        checkLowBattery();
}

void BluetoothService::checkLowBattery()
{
    const auto isLow = [](const BTDevice &d) { return d.batteryLevel && *d.batteryLevel < kLowBattery; };
    for (const BTDevice &d : std::as_const(m_devices)) {
        // The id is recorded before the notice, so a second entry with the same id in this list
        // adds no other.
        if (isLow(d) && !m_alertedLow.contains(d.id)) {
            m_alertedLow.insert(d.id);
            notifyLowBattery(d);
        }
    }
    // Keeps only ids that are low in this snapshot. A device that recovers, loses its reading or
    // disconnects is forgotten: levels of 19, 15, 60, 18 alert at 19 and again at 18.
    QSet<QString> stillLow;
    for (const BTDevice &d : std::as_const(m_devices)) {
        if (isLow(d) && m_alertedLow.contains(d.id))
            stillLow.insert(d.id);
    }
    m_alertedLow = stillLow;
}

// The device must have a battery level, as it is dereferenced below, and must come from m_devices:
// the count of equal names includes the device itself, hence the comparison with 1.
void BluetoothService::notifyLowBattery(const BTDevice &device)
{
    if (!m_notifier)
        return;
    // Two devices of one name must not replace each other's notice.
    const bool nameShared =
        std::count_if(m_devices.cbegin(), m_devices.cend(), [&](const BTDevice &d) { return d.name == device.name; })
        > 1;
    // For a device named Mouse this gives "bt_low_Mouse", followed by an underscore and its id
    // when the name is shared.
    QString identifier = QStringLiteral("bt_low_") + device.name;
    if (nameShared)
        identifier += QLatin1Char('_') + device.id;
    m_notifier->notify(identifier, QStringLiteral("Low Battery: ") + device.name,
                       QStringLiteral("Battery is at ") + QString::number(*device.batteryLevel)
                           + QStringLiteral("%. Connect a cable soon."));
}
