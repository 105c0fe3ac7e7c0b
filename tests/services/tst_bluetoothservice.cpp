// The Bluetooth service: its rules on plain snapshots, then over
// python3-dbusmock's BlueZ on a private bus and a power_supply fixture.
#include "BluetoothService.h"
#include "BluetoothSource.h"
#include "BluezBluetoothSource.h"
#include "DBusNotifier.h"
#include "DbusMockCalls.h"
#include "FakeBluetoothSource.h"
#include "FakeNotifier.h"
#include "IcsFixtures.h"
#include "NoticeLog.h"
#include "Notifier.h"
#include "PrivateBus.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using IcsFixtures::writeFile;

namespace {

using Notice = FakeNotifier::Notice;

// Keeps the list's order and repeats, so a comparison checks the sorting as well as the content.
QStringList names(const QList<BTDevice> &devices)
{
    QStringList out;
    for (const BTDevice &d : devices)
        out << d.name;
    return out;
}

// Asks for one refresh and waits up to five seconds for its result. The spy has to exist before
// refresh() is called, and wait() counts only signals that arrive while it runs, so this relies on
// devicesChanged coming from the event loop and not from inside refresh(). False means nothing was
// reported in time.
bool refreshOnce(BluetoothService &service)
{
    QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
    service.refresh();
    return refreshed.wait(5000);
}

} // namespace

// The class has no fields, so no slot depends on another having run. Within a slot the source and
// the notifier are declared before the service that holds pointers to them, so they are destroyed
// after it; keep that order when adding a test.
class TestBluetoothService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a name and the kind it must give, and some names match more than one word.
    // "Fortune Keyboard" contains "tune", which wins over keyboard and gives headphones; "Mouse
    // and Keyboard" gives mouse. "Unknown" matches nothing and falls back to generic.
    void classify_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("airpods") << QStringLiteral("Ann's AirPods Pro") << QStringLiteral("airpods");
        QTest::newRow("wh-") << QStringLiteral("WH-200") << QStringLiteral("headphones");
        QTest::newRow("tune") << QStringLiteral("Fortune Keyboard") << QStringLiteral("headphones");
        QTest::newRow("mouse before keyboard") << QStringLiteral("Mouse and Keyboard") << QStringLiteral("mouse");
        QTest::newRow("mx keys") << QStringLiteral("MX Keys") << QStringLiteral("keyboard");
        QTest::newRow("trackpad") << QStringLiteral("Magic Trackpad") << QStringLiteral("trackpad");
        QTest::newRow("dualsense") << QStringLiteral("DualSense Wireless") << QStringLiteral("controller");
        QTest::newRow("unknown") << QStringLiteral("Unknown") << QStringLiteral("generic");
    }
    void classify()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QCOMPARE(deviceTypeName(classifyDeviceName(name)), kind);
    }

    // Text and raw bytes come out in one form, lower case with dashes. Five bytes are not a full
    // address and give an empty string, not a shortened one.
    void normaliseAddresses()
    {
        QCOMPARE(BluetoothService::normaliseAddress(QStringLiteral("A4:83:E7:1B:2C:3D")),
                 QStringLiteral("a4-83-e7-1b-2c-3d"));
        QCOMPARE(BluetoothService::normaliseAddress(QByteArray::fromHex("a483e71b2c3d")),
                 QStringLiteral("a4-83-e7-1b-2c-3d"));
        QCOMPARE(BluetoothService::normaliseAddress(QByteArray::fromHex("a483e71b2c")), QString());
    }

    // The rows sit on both sides of each step: 19 is red and 20 orange, 39 is orange and 40 green.
    // A device without a reading has a colour of its own, half-transparent white.
    void batteryColor_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("color");
        QTest::newRow("none") << -1 << QColor::fromRgbF(1, 1, 1, 0.5);
        QTest::newRow("19") << 19 << QColor(0xff, 0x3b, 0x30);
        QTest::newRow("20") << 20 << QColor::fromRgbF(1.0f, 0.6f, 0.0f);
        QTest::newRow("39") << 39 << QColor::fromRgbF(1.0f, 0.6f, 0.0f);
        QTest::newRow("40") << 40 << QColor::fromRgbF(0.3f, 0.9f, 0.5f);
    }
    void batteryColor()
    {
        QFETCH(int, level);
        QFETCH(QColor, color);
        BTDevice d;
        // An int column cannot hold an empty optional, so -1 means that batteryLevel stays unset.
        if (level >= 0)
            d.batteryLevel = level;
        QCOMPARE(d.batteryColor(), color);
    }

    // Puts one hand-built snapshot through devicesFrom() and checks filtering, battery merging,
    // naming and order together. No service, source or event loop takes part, so a failure here
    // points at the rules themselves.
    void listFromSnapshot()
    {
        BluetoothSnapshot s;
        s.adapterPresent = true;
        // With the same name and no address, the key is all that tells these two devices apart.
        BluetoothDeviceState noAddress1 = bluetoothDevice(QString(), QStringLiteral("Gizmo"));
        noAddress1.key = QStringLiteral("/org/bluez/hci0/a");
        BluetoothDeviceState noAddress2 = bluetoothDevice(QString(), QStringLiteral("Gizmo"));
        noAddress2.key = QStringLiteral("/org/bluez/hci0/b");
        // The name gives no hint of a kind, so a mouse in the result has to come from the icon.
        BluetoothDeviceState icon = bluetoothDevice(QStringLiteral("00:00:00:00:00:05"), QStringLiteral("Thing"));
        icon.icon = QStringLiteral("input-mouse");
        // Off is not connected and must be left out, so these eight inputs give seven devices. The
        // entry with no name at all is listed as Unknown.
        s.devices = QList<BluetoothDeviceState>{
            bluetoothDevice(QStringLiteral("00:00:00:00:00:01"), QStringLiteral("c")),
            bluetoothDevice(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("b"), true, 80),
            bluetoothDevice(QStringLiteral("00:00:00:00:00:03"), QStringLiteral("A")),
            bluetoothDevice(QStringLiteral("00:00:00:00:00:04"), QStringLiteral("Off"), false, 50),
            bluetoothDevice(QStringLiteral("00:00:00:00:00:06"), std::nullopt, true, 140),
            noAddress1,
            noAddress2,
            icon,
        };
        // Kernel readings are joined to devices by address. A has no level of its own and takes
        // 10, while b keeps its 80 and ignores the 5. The device ending in 06 is offered 140 and
        // -3, and neither is usable.
        s.hidBatteries = {HidBatteryReading{QStringLiteral("00:00:00:00:00:03"), 10},
                          HidBatteryReading{QStringLiteral("00:00:00:00:00:02"), 5},
                          HidBatteryReading{QStringLiteral("00:00:00:00:00:06"), -3}, HidBatteryReading{QString(), 50}};
        const QList<BTDevice> list = BluetoothService::devicesFrom(s);
        // A and b have a level and come before the five without one. Among those, c follows
        // Unknown, as upper case sorts before lower case. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(names(list),
                 (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("Gizmo"),
                              QStringLiteral("Gizmo"), QStringLiteral("Thing"), QStringLiteral("Unknown"),
                              QStringLiteral("c")}));
        // The device's own battery service wins over the kernel's entry.
        QCOMPARE(list.at(1).batteryLevel, std::optional<int>(80));
        QCOMPARE(list.at(0).batteryLevel, std::optional<int>(10));
        QCOMPARE(list.at(0).id, QStringLiteral("00-00-00-00-00-03"));
        // Out-of-range levels are no reading; devices without an address stay apart.
        QVERIFY(!list.at(5).batteryLevel);
        QVERIFY(list.at(2).id != list.at(3).id);
        QVERIFY(!list.at(2).id.isEmpty());
        QCOMPARE(list.at(4).deviceType, BTDeviceType::mouse);
    }

    // Takes one keyboard through 15, 15, 25, 20 and 18 percent. Low means below 20: the first 15
    // notifies and the repeat stays silent, 25 and 20 are not low and end the dip, and 18 begins a
    // new dip with a second notice.
    void lowBatteryNotifiesOncePerDip()
    {
        FakeBluetoothSource source;
        FakeNotifier notifier;
        source.snapshot.adapterPresent = true;
        source.snapshot.devices = QList<BluetoothDeviceState>{
            bluetoothDevice(QStringLiteral("A4:83:E7:1B:2C:3D"), QStringLiteral("Desk Keyboard"))};
        // Lower case here, upper case in the device above: the two must still be matched.
        source.snapshot.hidBatteries = {HidBatteryReading{QStringLiteral("a4:83:e7:1b:2c:3d"), 15}};
        BluetoothService service(&source, &notifier);
        // The service starts its first fetch without being asked. The spy can be attached after
        // construction because the answer comes through the event loop, which runs only once
        // wait() is entered.
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        QVERIFY(refreshed.wait(2000));
        QCOMPARE(service.devices().size(), 1);
        QCOMPARE(service.devices().first().batteryLevel, std::optional<int>(15));
        QCOMPARE(service.devices().first().deviceType, BTDeviceType::keyboard);
        QVERIFY(service.isAvailable());
        const Notice expected{QStringLiteral("bt_low_Desk Keyboard"), QStringLiteral("Low Battery: Desk Keyboard"),
                              QStringLiteral("Battery is at 15%. Connect a cable soon.")};
        QCOMPARE(notifier.notices, QList<Notice>{expected});
        QVERIFY(refreshOnce(service));
        QCOMPARE(notifier.notices.size(), 1);

        source.snapshot.hidBatteries.first().percent = 25;
        QVERIFY(refreshOnce(service));
        source.snapshot.hidBatteries.first().percent = 20;
        QVERIFY(refreshOnce(service));
        QCOMPARE(notifier.notices.size(), 1);
        source.snapshot.hidBatteries.first().percent = 18;
        QVERIFY(refreshOnce(service));
        QCOMPARE(notifier.notices.size(), 2);
        QCOMPARE(notifier.notices.last().body, QStringLiteral("Battery is at 18%. Connect a cable soon."));

        // A stack that cannot be asked empties the list.
        source.snapshot = BluetoothSnapshot{};
        QVERIFY(refreshOnce(service));
        QVERIFY(service.devices().isEmpty());
        QVERIFY(!service.isAvailable());
    }

    void pollsOnItsTimer()
    {
        FakeBluetoothSource source;
        // Three signals cannot come from the first fetch alone, so they show that the 50 ms timer
        // keeps firing.
        BluetoothService service(&source, nullptr, nullptr, 50);
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 3, 2000);
        // Changes reported by the source refresh without waiting for the poll.
        BluetoothService slow(&source, nullptr, nullptr, 60'000);
        QSignalSpy slowRefreshed(&slow, &BluetoothService::devicesChanged);
        // This wait uses up the fetch made at the start. With the poll a minute away, the second
        // wait can then only be met by the refresh that changed() sets off.
        QVERIFY(slowRefreshed.wait(2000));
        Q_EMIT source.changed();
        QVERIFY(slowRefreshed.wait(2000));
    }

    // Both levels, 10 and 12, are low, so two notices are due. If equal names led to equal
    // identifiers, the second notice would take the place of the first.
    void sameNamesKeepTheirOwnNotices()
    {
        FakeBluetoothSource source;
        FakeNotifier notifier;
        source.snapshot.devices = QList<BluetoothDeviceState>{bluetoothDevice(QStringLiteral("00:00:00:00:00:01"),
                                                                              QStringLiteral("Buds"), true, 10),
                                                              bluetoothDevice(QStringLiteral("00:00:00:00:00:02"),
                                                                              QStringLiteral("Buds"), true, 12)};
        BluetoothService service(&source, &notifier);
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        QVERIFY(refreshed.wait(2000));
        QCOMPARE(notifier.notices.size(), 2);
        QVERIFY(notifier.notices.at(0).identifier != notifier.notices.at(1).identifier);
        QCOMPARE(notifier.notices.at(0).title, QStringLiteral("Low Battery: Buds"));
        // Only the start is fixed, which leaves open what is added to keep the two apart.
        QVERIFY(notifier.notices.at(0).identifier.startsWith(QStringLiteral("bt_low_Buds")));
    }

    // Starts with a full listing of what the mock already holds, then changes one thing at a time
    // and waits for the list to follow. The steps build on each other: the device counts and
    // positions checked later depend on the earlier connections.
    void bluezOnAPrivateBus()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QVERIFY(bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true));
        QDBusConnection conn = bus.connection();
        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), conn);
        // Devices are added under hci0, so the adapter has to exist first.
        QVERIFY(
            QDBusReply<QString>(mock.call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host")))
                .isValid());
        // A failed reply yields an empty string, which the check of the three paths below turns
        // into a test failure.
        const auto addDevice = [&](const QString &address, const QString &name) {
            return QDBusReply<QString>(mock.call(QStringLiteral("AddDevice"), QStringLiteral("hci0"), address, name))
                .value();
        };
        const QString keyboard = addDevice(QStringLiteral("A4:83:E7:1B:2C:3D"), QStringLiteral("Desk Keyboard"));
        const QString mouse = addDevice(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Travel Mouse"));
        const QString headset = addDevice(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("WH-200"));
        QVERIFY(!keyboard.isEmpty() && !mouse.isEmpty() && !headset.isEmpty());
        // The mock offers its control methods on each object's own path, so every device needs its
        // own interface. QDBusInterface is a QObject and cannot be copied, hence the pointer.
        const auto mockOf = [&](const QString &path) {
            return std::make_unique<QDBusInterface>(QStringLiteral("org.bluez"), path,
                                                    QStringLiteral("org.freedesktop.DBus.Mock"), conn);
        };
        // UpdateProperties stores the value and also emits PropertiesChanged, the signal a source
        // has to react to. The result is false if the mock answers with an error.
        const auto setConnected = [&](const QString &path, bool on) {
            const QDBusMessage r =
                mockOf(path)->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Device1"),
                                   QVariantMap{{QStringLiteral("Connected"), on}});
            return r.type() == QDBusMessage::ReplyMessage;
        };
        // The headset stays unconnected for now, so that its later arrival can be observed.
        QVERIFY(setConnected(keyboard, true));
        QVERIFY(setConnected(mouse, true));
        // BlueZ declares Percentage as a D-Bus byte. Without the cast to uchar the value would
        // travel as a different integer type.
        QCOMPARE(mockOf(keyboard)
                     ->call(QStringLiteral("AddProperties"), QStringLiteral("org.bluez.Battery1"),
                            QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(15))}})
                     .type(),
                 QDBusMessage::ReplyMessage);

        // The kernel's entry for the mouse, which BlueZ gives no battery.
        QTemporaryDir sysfs;
        // The folder name carries the mouse's address in lower case, and that is the link between
        // this entry and the device. BAT0 has no address in its name and no scope file; its 90
        // must not turn up as a device's level.
        const QString entry = sysfs.filePath(QStringLiteral("hid-aa:bb:cc:dd:ee:ff-battery"));
        QVERIFY(writeFile(entry + QStringLiteral("/scope"), "Device\n"));
        QVERIFY(writeFile(entry + QStringLiteral("/capacity"), "55\n"));
        QVERIFY(writeFile(sysfs.filePath(QStringLiteral("BAT0/capacity")), "90\n"));

        FakeNotifier notifier;
        BluezBluetoothSource source(conn, sysfs.path());
        // The poll interval is far longer than the waits below, so updates seen after the first
        // fetch have to come from signals.
        BluetoothService service(&source, &notifier, nullptr, 60'000);
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        QVERIFY(refreshed.wait(5000));
        QVERIFY(service.isAvailable());
        QCOMPARE(names(service.devices()),
                 (QStringList{QStringLiteral("Desk Keyboard"), QStringLiteral("Travel Mouse")}));
        QCOMPARE(service.devices().at(0).id, QStringLiteral("a4-83-e7-1b-2c-3d"));
        // The keyboard's 15 comes from Battery1 and the mouse's 55 from the capacity file. Only
        // the first is below 20, hence a single notice.
        QCOMPARE(service.devices().at(0).batteryLevel, std::optional<int>(15));
        QCOMPARE(service.devices().at(1).batteryLevel, std::optional<int>(55));
        QCOMPARE(service.devices().at(1).deviceType, BTDeviceType::mouse);
        QCOMPARE(notifier.notices.size(), 1);
        QCOMPARE(notifier.notices.first().title, QStringLiteral("Low Battery: Desk Keyboard"));

        // Connections and battery changes arrive as signals, without the poll.
        QVERIFY(setConnected(headset, true));
        // The headset has no reading and is placed behind the two devices that have one, so last()
        // is the new arrival.
        QTRY_COMPARE_WITH_TIMEOUT(service.devices().size(), 3, 5000);
        QCOMPARE(service.devices().last().deviceType, BTDeviceType::headphones);
        QVERIFY(mockOf(keyboard)
                    ->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Battery1"),
                           QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(30))}})
                    .type()
                == QDBusMessage::ReplyMessage);
        // The keyboard stays at index 0 through these changes, so its level can be read by
        // position.
        QTRY_COMPARE_WITH_TIMEOUT(service.devices().at(0).batteryLevel, std::optional<int>(30), 5000);
        QVERIFY(setConnected(mouse, false));
        QTRY_COMPARE_WITH_TIMEOUT(service.devices().size(), 2, 5000);
        QVERIFY(
            QDBusReply<void>(mock.call(QStringLiteral("RemoveAdapterWithDevices"), QStringLiteral("hci0"))).isValid());
        // Devices and adapter may disappear in separate signals, so both conditions are polled
        // until they hold together.
        QTRY_VERIFY_WITH_TIMEOUT(service.devices().isEmpty() && !service.isAvailable(), 5000);
        // Still only the notice from the start: 30 is not low, and the headset never had a
        // reading.
        QCOMPARE(notifier.notices.size(), 1);
    }

    // Once listed, BlueZ is followed through its signals: a burst of changes
    // and a new device list nothing again; a BlueZ that comes back is
    // listed once.
    void bluezIsListedOnlyWhenItAppears()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QProcess *bluez = bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true);
        QVERIFY(bluez);
        QDBusConnection conn = bus.connection();
        // The interface is a parameter because adapters and devices are added through
        // org.bluez.Mock at the root, while properties are changed through
        // org.freedesktop.DBus.Mock on the object itself.
        const auto mockOf = [&](const QString &path, const QString &interface) {
            return std::make_unique<QDBusInterface>(QStringLiteral("org.bluez"), path, interface, conn);
        };
        // Connects the device in a second step, so a source that is already listening sees a new
        // object first and a property change after it.
        const auto addConnected = [&](const QString &address, const QString &name) {
            const QString path =
                QDBusReply<QString>(mockOf(QStringLiteral("/"), QStringLiteral("org.bluez.Mock"))
                                        ->call(QStringLiteral("AddDevice"), QStringLiteral("hci0"), address, name))
                    .value();
            mockOf(path, QStringLiteral("org.freedesktop.DBus.Mock"))
                ->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Device1"),
                       QVariantMap{{QStringLiteral("Connected"), true}});
            return path;
        };
        // Counts the GetManagedObjects calls that the mock itself recorded, so it measures what
        // reached BlueZ and not what the source reports.
        const auto listings = [&] {
            return dbusMockCalls(conn, QStringLiteral("org.bluez"), QStringLiteral("/"),
                                 QStringLiteral("GetManagedObjects"))
                .size();
        };
        QVERIFY(QDBusReply<QString>(
                    mockOf(QStringLiteral("/"), QStringLiteral("org.bluez.Mock"))
                        ->call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host")))
                    .isValid());
        const QString keyboard = addConnected(QStringLiteral("A4:83:E7:1B:2C:3D"), QStringLiteral("Desk Keyboard"));
        QVERIFY(!keyboard.isEmpty());
        const auto keyboardMock = mockOf(keyboard, QStringLiteral("org.freedesktop.DBus.Mock"));
        keyboardMock->call(QStringLiteral("AddProperties"), QStringLiteral("org.bluez.Battery1"),
                           QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(50))}});

        // The path does not exist, so there are no kernel readings and the levels below come from
        // Battery1 alone.
        BluezBluetoothSource source(conn, QStringLiteral("/nonexistent"));
        BluetoothService service(&source, nullptr, nullptr, 60'000);
        QTRY_COMPARE_WITH_TIMEOUT(names(service.devices()), QStringList{QStringLiteral("Desk Keyboard")}, 5000);
        // The adapter, the keyboard and its battery existed before the source did, and one listing
        // brings them all.
        QCOMPARE(listings(), 1);

        // A new device, then a burst of battery and connection changes.
        const QString mouse = addConnected(QStringLiteral("AA:BB:CC:DD:EE:FF"), QStringLiteral("Travel Mouse"));
        const auto mouseMock = mockOf(mouse, QStringLiteral("org.freedesktop.DBus.Mock"));
        // The calls block, so the changes happen in this order. The last round has i = 19: the
        // battery ends at 49 - 19 = 30 and, 19 being odd, the mouse ends up connected.
        for (int i = 0; i < 20; ++i) {
            keyboardMock->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Battery1"),
                               QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(49 - i))}});
            mouseMock->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Device1"),
                            QVariantMap{{QStringLiteral("Connected"), i % 2 == 1}});
            // Signal strength changes nothing shown.
            mouseMock->call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Device1"),
                            QVariantMap{{QStringLiteral("RSSI"), QVariant::fromValue(qint16(-40 - i))}});
        }
        // Waits for the state after the last round, since the list may pass through others on the
        // way.
        QTRY_VERIFY_WITH_TIMEOUT(service.devices().size() == 2
                                     && service.devices().at(0).batteryLevel == std::optional<int>(30),
                                 5000);
        QCOMPARE(names(service.devices()),
                 (QStringList{QStringLiteral("Desk Keyboard"), QStringLiteral("Travel Mouse")}));
        // Sixty property changes and one added device have not led to a second listing.
        QCOMPARE(listings(), 1);

        // BlueZ goes away: nothing is left; another one is listed once.
        bluez->kill();
        // The old process has to be gone before another can own org.bluez. Its death also closes
        // its bus connection, and the bus announces the lost name.
        QVERIFY(bluez->waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(service.devices().isEmpty() && !service.isAvailable(), 5000);
        QVERIFY(bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true));
        QVERIFY(QDBusReply<QString>(
                    mockOf(QStringLiteral("/"), QStringLiteral("org.bluez.Mock"))
                        ->call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host")))
                    .isValid());
        addConnected(QStringLiteral("11:22:33:44:55:66"), QStringLiteral("WH-200"));
        QTRY_COMPARE_WITH_TIMEOUT(names(service.devices()), QStringList{QStringLiteral("WH-200")}, 5000);
        QVERIFY(service.isAvailable());
        // The new process keeps its own record of calls, so this counts only listings made since
        // the restart.
        QCOMPARE(listings(), 1);
    }

    // A BlueZ that owns its name but fails every listing is asked again
    // at the next fetch, never in a loop of its own.
    void failingBluezIsNotAskedInALoop()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        // Started without the bluez5 template, so that the test can decide how the listing method
        // behaves.
        QVERIFY(bus.startService(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                  QStringLiteral("org.bluez"), QStringLiteral("/"),
                                  QStringLiteral("org.freedesktop.DBus.ObjectManager")},
                                 QStringLiteral("org.bluez")));
        QDBusConnection conn = bus.connection();
        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/"),
                            QStringLiteral("org.freedesktop.DBus.Mock"), conn);
        // The last argument is Python code that the mock runs on each call. It raises, so the
        // caller gets org.bluez.Error.Failed in place of the declared dictionary. It is installed
        // before the source exists, so that the very first listing fails too.
        QCOMPARE(mock.call(QStringLiteral("AddMethod"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                           QStringLiteral("GetManagedObjects"), QString(), QStringLiteral("a{oa{sa{sv}}}"),
                           QStringLiteral(
                               "raise dbus.exceptions.DBusException('broken', name='org.bluez.Error.Failed')"))
                     .type(),
                 QDBusMessage::ReplyMessage);

        BluezBluetoothSource source(conn, QStringLiteral("/nonexistent"));
        BluetoothService service(&source, nullptr, nullptr, 60'000);
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        // A failed listing must still complete the fetch, otherwise this wait would time out.
        QVERIFY(refreshed.wait(5000));
        QVERIFY(!service.isAvailable());
        // The absence of calls cannot be waited for, so a retry loop is given 600 ms to show
        // itself. The poll is a minute away and adds no call of its own.
        QTest::qWait(600);
        const auto listings = [&] {
            return dbusMockCalls(conn, QStringLiteral("org.bluez"), QStringLiteral("/"),
                                 QStringLiteral("GetManagedObjects"))
                .size();
        };
        QCOMPARE(listings(), 1);
        // One explicit fetch takes the count from 1 to 2. The pause after it checks that this
        // failure sets off no repeats either.
        service.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(listings(), 2, 5000);
        QTest::qWait(300);
        QCOMPARE(listings(), 2);
    }

    // A fetch whose battery read is slow answers after a newer fetch: the
    // newer state stays.
    void laterFetchWinsOverASlowerEarlierOne()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QVERIFY(bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true));
        QDBusConnection conn = bus.connection();
        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), conn);
        QVERIFY(
            QDBusReply<QString>(mock.call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host")))
                .isValid());

        // The first read blocks on a FIFO until the test writes to it; by
        // then the entry is a plain file again.
        QTemporaryDir sysfs;
        const QString entry = sysfs.filePath(QStringLiteral("hid-aa:bb:cc:dd:ee:ff-battery"));
        QVERIFY(writeFile(entry + QStringLiteral("/scope"), "Device\n"));
        const QString capacity = entry + QStringLiteral("/capacity");
        const QString slow = sysfs.filePath(QStringLiteral("slow-capacity"));
        // Opening a FIFO for reading blocks until somebody opens it for writing, which lets the
        // test decide how long the first read takes.
        QCOMPARE(::mkfifo(QFile::encodeName(capacity).constData(), 0600), 0);

        BluezBluetoothSource source(conn, sysfs.path());
        // Gets one entry per callback, with nullopt for a snapshot without a kernel reading. An
        // outdated answer that was still delivered would show up as a second entry.
        QList<std::optional<int>> delivered;
        const auto record = [&](const BluetoothSnapshot &snapshot) {
            delivered.append(snapshot.hidBatteries.isEmpty()
                                 ? std::nullopt
                                 : std::optional<int>(snapshot.hidBatteries.first().percent));
        };
        source.fetch(record);
        QTest::qWait(300);
        // The first fetch is stuck in its read, yet the test goes on, so fetch() does not block
        // its caller.
        QVERIFY(delivered.isEmpty());
        // A rename moves the name and not the FIFO, so the waiting read stays attached to it. This
        // has to come before writeFile(), which would otherwise open the FIFO instead of creating
        // a plain file.
        QVERIFY(QFile::rename(capacity, slow));
        QVERIFY(writeFile(capacity, "70\n"));
        source.fetch(record);
        // The second fetch reads the plain file and answers with 70 while the first is still
        // waiting.
        QTRY_COMPARE_WITH_TIMEOUT(delivered, (QList<std::optional<int>>{70}), 5000);

        QFile fifo(slow);
        // Opening for writing also needs a partner on the other end. The blocked first read is
        // that partner, and this call releases it.
        QVERIFY(fifo.open(QIODevice::WriteOnly));
        fifo.write("40\n");
        // Closing flushes the text and gives the reader its end of file, so the first fetch can
        // finish with 40.
        fifo.close();
        QTest::qWait(300);
        // The 40 belongs to the older fetch and is dropped: its callback does not run at all.
        QCOMPARE(delivered, (QList<std::optional<int>>{70}));
    }

    // Follows a low level all the way from Battery1 to the call a desktop's notification server
    // receives, with both services mocked on the same bus.
    void lowBatteryReachesTheNotificationServer()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QVERIFY(bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true));
        QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"),
                                  QStringLiteral("org.freedesktop.Notifications"), false));
        QDBusConnection conn = bus.connection();
        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.bluez.Mock"), conn);
        mock.call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host"));
        // Two devices of one name, both low.
        for (const QString &address : {QStringLiteral("00:11:22:33:44:01"), QStringLiteral("00:11:22:33:44:02")}) {
            const QString path = QDBusReply<QString>(mock.call(QStringLiteral("AddDevice"), QStringLiteral("hci0"),
                                                               address, QStringLiteral("Desk Keyboard")))
                                     .value();
            QDBusInterface device(QStringLiteral("org.bluez"), path, QStringLiteral("org.freedesktop.DBus.Mock"), conn);
            device.call(QStringLiteral("UpdateProperties"), QStringLiteral("org.bluez.Device1"),
                        QVariantMap{{QStringLiteral("Connected"), true}});
            // 12 is below the limit of 20, and it is set before the source exists, so both devices
            // are low in the first listing.
            device.call(QStringLiteral("AddProperties"), QStringLiteral("org.bluez.Battery1"),
                        QVariantMap{{QStringLiteral("Percentage"), QVariant::fromValue(uchar(12))}});
        }
        BluezBluetoothSource source(conn, QStringLiteral("/nonexistent"));
        DBusNotifier notifier(conn);
        // Has to be in place before the service, whose first fetch already raises both notices.
        NoticeLog log;
        BluetoothService service(&source, &notifier);
        QTRY_COMPARE_WITH_TIMEOUT(log.shown().size(), 2, 5000);
        // Reads the arguments as the server received them. In a Notify call, index 1 is the id of
        // a notification to replace, 3 the summary and 4 the body; an id of 0 asks for a new
        // notification.
        const QList<QVariantList> calls =
            dbusMockCalls(conn, QStringLiteral("org.freedesktop.Notifications"),
                          QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify"));
        QCOMPARE(calls.size(), 2);
        for (const QVariantList &args : calls) {
            QCOMPARE(args.at(1).toUInt(), 0u);
            QCOMPARE(args.at(3).toString(), QStringLiteral("Low Battery: Desk Keyboard"));
            QCOMPARE(args.at(4).toString(), QStringLiteral("Battery is at 12%. Connect a cable soon."));
        }
        // Different identifiers, so neither replaced the other.
        QVERIFY(log.shown().at(0).identifier != log.shown().at(1).identifier);
    }

    // Covers two ways of having nothing to ask: a working bus where nobody owns org.bluez, and a
    // connection that does not exist. In both cases devicesChanged must still be emitted, with an
    // empty list, or a caller waiting for the first result would wait forever.
    void withoutBluezOrBus()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        BluezBluetoothSource source(bus.connection(), QStringLiteral("/nonexistent"));
        BluetoothService service(&source, nullptr);
        QSignalSpy refreshed(&service, &BluetoothService::devicesChanged);
        QVERIFY(refreshed.wait(5000));
        QVERIFY(service.devices().isEmpty());
        QVERIFY(!service.isAvailable());

        // No connection is registered under this name, so the QDBusConnection object can be used
        // but is not connected.
        BluezBluetoothSource noBus(QDBusConnection(QStringLiteral("none")), QStringLiteral("/nonexistent"));
        BluetoothService idle(&noBus, nullptr);
        QSignalSpy idleRefreshed(&idle, &BluetoothService::devicesChanged);
        QVERIFY(idleRefreshed.wait(2000));
        QVERIFY(idle.devices().isEmpty());
    }
};

// Creates a QCoreApplication, whose event loop the signals, timers and D-Bus replies need, and no
// GUI application, so the tests run without a display. QColor works without one.
QTEST_GUILESS_MAIN(TestBluetoothService)
#include "tst_bluetoothservice.moc"
