// Send to Device through KDE Connect and Eject through udisks2, each against a
// fake daemon on a private bus.
#include "DropTestUtil.h"
#include "FakeChoiceMenu.h"
#include "KdeConnectShare.h"
#include "PrivateBus.h"
#include "UDisks2Ejector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace DropTest;

namespace {
// A missing log reads as an empty list, so a case that expects no calls passes whether the fake
// left an empty log or none at all. SkipEmptyParts drops the piece after the final newline, which
// lets the tests compare list sizes and indexes with the lines written.
QStringList logLines(const QString &path)
{
    if (!QFileInfo::exists(path))
        return {};
    return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// The cases follow one order: start a fake where one is wanted, build a service with the single
// backend under test, run the action through perform, then compare the returned status text and
// the call log. The log shows what was asked of the daemon, which the status alone can't.
class TestDropBus : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so that it is also destroyed first if cleanup() has not already reset
    // both. The fakes on this bus are given file paths inside that directory.
    std::unique_ptr<PrivateBus> m_bus;

    // Valid just between init() and cleanup(), since m_dir is null outside them.
    QString path(const QString &rel) const { return m_dir->filePath(rel); }
    QString log() const { return path(QStringLiteral("calls.log")); }

    // Hands the fake its world as a JSON file and tells it where to log; both paths are plain
    // script arguments. The result is false if the file can't be written or startService returns
    // null, so callers wrap it in QVERIFY. File names are fixed: a second fake in one test would
    // overwrite the first one's config and share its log.
    bool startFake(const char *script, const QJsonObject &config, const QString &name)
    {
        if (!writeFile(path(QStringLiteral("config.json")), QJsonDocument(config).toJson()))
            return false;
        // The macro must expand to a string literal, because it is joined to "/" at compile time
        // inside QStringLiteral.
        return m_bus->startService(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral(BRIMLET_FAKES_DIR "/") + QString::fromLatin1(script),
                                    path(QStringLiteral("config.json")), log()},
                                   name)
            != nullptr;
    }

    // Devices map an id to its display name, as in {"abc_123": "Phone"}. The tests rely on the
    // difference: the menu shows names, while shares are addressed by id.
    bool startKdeConnect(const QJsonObject &devices, const QString &shareError = {})
    {
        QJsonObject config{{QStringLiteral("devices"), devices}};
        // The key is left out when there is no error, so the ordinary cases give the fake nothing
        // but the device list.
        if (!shareError.isEmpty())
            config.insert(QStringLiteral("shareError"), shareError);
        return startFake("fake_kdeconnect.py", config, QStringLiteral("org.kde.kdeconnect"));
    }

    // The service owns the fake menu. The pointer handed out through the parameter is borrowed and
    // dangles once the returned service is destroyed. No settings store is passed, and the
    // temporary directory serves as the desktop folder.
    std::unique_ptr<DropActionsService> shareService(FakeChoiceMenu **menu = nullptr)
    {
        DropActionBackends backends;
        backends.share = std::make_unique<KdeConnectShare>(m_bus->connection());
        auto fake = std::make_unique<FakeChoiceMenu>();
        // Must be taken before the move below, which leaves the local pointer null.
        if (menu)
            *menu = fake.get();
        backends.menu = std::move(fake);
        return std::make_unique<DropActionsService>(nullptr, m_dir->path(), std::move(backends));
    }

    // Sets the ejector alone; share and menu stay unset because the eject cases never perform Send
    // to Device.
    std::unique_ptr<DropActionsService> ejectService()
    {
        DropActionBackends backends;
        backends.ejector = std::make_unique<UDisks2Ejector>(m_bus->connection());
        return std::make_unique<DropActionsService>(nullptr, m_dir->path(), std::move(backends));
    }

    // A USB stick with two mounted partitions, an encrypted stick, and the
    // system disk mounted at "/".
    QJsonObject disks(const QJsonObject &refuse = {})
    {
        const QString b = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
        const QString d = QStringLiteral("/org/freedesktop/UDisks2/drives/");
        // Builds the interfaces of one block device. "/" is the object path udisks2 uses for no
        // object, so the default backing means the block is not the unlocked side of an encrypted
        // device.
        auto block = [](const QString &drive, bool system, const QStringList &mounts,
                        const QString &backing = QStringLiteral("/")) {
            QJsonObject o{{QStringLiteral("org.freedesktop.UDisks2.Block"),
                           QJsonObject{{QStringLiteral("Drive"), drive},
                                       {QStringLiteral("HintSystem"), system},
                                       {QStringLiteral("CryptoBackingDevice"), backing}}}};
            // A block tied to a drive has a Filesystem even with no mounts. Thus sdb3 appears with
            // an empty MountPoints list: a partition that exists but is not mounted, and which the
            // expected Unmount calls leave out.
            if (!mounts.isEmpty() || drive != QLatin1String("/") || backing != QLatin1String("/"))
                o.insert(QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                         QJsonObject{{QStringLiteral("MountPoints"), QJsonArray::fromStringList(mounts)}});
            return o;
        };
        // The flags decide the last call of a plan. Stick is removable with power-off but not
        // ejectable and expects PowerOff; Crypt is ejectable and can power off too, yet expects
        // Eject, so Eject wins when both are possible.
        auto drive = [](bool removable, bool ejectable, bool powerOff) {
            return QJsonObject{{QStringLiteral("org.freedesktop.UDisks2.Drive"),
                                QJsonObject{{QStringLiteral("Removable"), removable},
                                            {QStringLiteral("Ejectable"), ejectable},
                                            {QStringLiteral("CanPowerOff"), powerOff}}}};
        };
        // Written out by hand because it carries Encrypted where the other blocks carry
        // Filesystem. Its CleartextDevice names dm_0, and dm_0 names sdc1 as its backing device;
        // the two links must agree. As dm_0 has "/" for its drive, the path from the mounted files
        // to the Crypt drive goes through sdc1.
        QJsonObject crypt{{QStringLiteral("org.freedesktop.UDisks2.Block"),
                           QJsonObject{{QStringLiteral("Drive"), QString(d + QStringLiteral("Crypt"))},
                                       {QStringLiteral("HintSystem"), false},
                                       {QStringLiteral("CryptoBackingDevice"), QStringLiteral("/")}}},
                          {QStringLiteral("org.freedesktop.UDisks2.Encrypted"),
                           QJsonObject{{QStringLiteral("CleartextDevice"), QString(b + QStringLiteral("dm_0"))}}}};
        // Apart from "/", the mount points are real directories that init() creates. The directory
        // "internal" lies under none of them, which leaves its files to the system disk.
        QJsonObject objects{
            {QString(b + QStringLiteral("sda1")),
             block(QString(d + QStringLiteral("Internal")), true, {QStringLiteral("/")})},
            {QString(d + QStringLiteral("Internal")), drive(false, false, false)},
            {QString(b + QStringLiteral("sdb1")),
             block(QString(d + QStringLiteral("Stick")), false, {path(QStringLiteral("stick1"))})},
            {QString(b + QStringLiteral("sdb2")),
             block(QString(d + QStringLiteral("Stick")), false, {path(QStringLiteral("stick2"))})},
            {QString(b + QStringLiteral("sdb3")), block(QString(d + QStringLiteral("Stick")), false, {})},
            {QString(d + QStringLiteral("Stick")), drive(true, false, true)},
            {QString(b + QStringLiteral("sdc1")), crypt},
            {QString(b + QStringLiteral("dm_0")),
             block(QStringLiteral("/"), false, {path(QStringLiteral("crypt"))}, QString(b + QStringLiteral("sdc1")))},
            {QString(d + QStringLiteral("Crypt")), drive(false, true, true)},
        };
        // "refuse" maps a method name to the error text the fake answers with, as in {"Unmount":
        // "Not authorized"}. By default it is empty.
        return QJsonObject{{QStringLiteral("objects"), objects}, {QStringLiteral("refuse"), refuse}};
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so every row of
    // ejectPlans starts with a new bus and no log from the row before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(m_bus->isRunning());
        // mkpath makes the parents too, so "stick1/docs" also yields stick1. The directory stick2
        // stays empty; one eject row drops the folder itself.
        for (const char *rel : {"stick1/docs", "stick2", "crypt", "internal"})
            QDir().mkpath(path(QString::fromLatin1(rel)));
        QVERIFY(writeFile(path(QStringLiteral("stick1/docs/a.txt")), "a"));
        QVERIFY(writeFile(path(QStringLiteral("stick1/b.txt")), "b"));
        QVERIFY(writeFile(path(QStringLiteral("crypt/c.txt")), "c"));
        QVERIFY(writeFile(path(QStringLiteral("internal/d.txt")), "d"));
    }

    void cleanup()
    {
        // The bus goes before the directory, because a fake running on it was given its config and
        // log paths in there.
        m_bus.reset();
        m_dir.reset();
    }

    // The daemon is present but knows no devices. The log must hold the query and nothing else,
    // which proves that no share was tried. "True True" is how Python prints the two boolean
    // arguments of the call.
    void sendToDeviceNoDevice()
    {
        QVERIFY(startKdeConnect({}));
        auto service = shareService();
        QCOMPARE(perform(*service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device failed: no reachable device"));
        QCOMPARE(logLines(log()), QStringList{QStringLiteral("deviceNames True True")});
    }

    // No fake is started, so the service name has no owner on the private bus. The user gets the
    // same message as with an empty device list, not a D-Bus error.
    void sendToDeviceWithoutKdeConnect()
    {
        auto service = shareService();
        QCOMPARE(perform(*service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device failed: no reachable device"));
    }

    void sendToDeviceOneDevice()
    {
        QVERIFY(startKdeConnect({{QStringLiteral("abc_123"), QStringLiteral("Phone")}}));
        auto service = shareService();
        // The order matters: the expected log line lists the URLs in the order the files were
        // dropped.
        const QStringList files{path(QStringLiteral("stick1/b.txt")), path(QStringLiteral("stick1/docs/a.txt"))};
        QCOMPARE(perform(*service, DropActionID::SendToDevice, files), QStringLiteral("Send to Device \u2014 done"));
        QCOMPARE(logLines(log()).value(1),
                 QStringLiteral("shareUrls abc_123 ") + QUrl::fromLocalFile(files[0]).toString() + QLatin1Char('\t')
                     + QUrl::fromLocalFile(files[1]).toString());
    }

    void sendToDevicePicksAmongDevices()
    {
        QVERIFY(startKdeConnect(
            {{QStringLiteral("aaa"), QStringLiteral("Phone")}, {QStringLiteral("bbb"), QStringLiteral("Tablet")}}));
        FakeChoiceMenu *menu = nullptr;
        auto service = shareService(&menu);
        // An index into the titles offered, here Tablet. The titles are in the order Phone,
        // Tablet, so index 1 must come back as the id "bbb" in the share call.
        menu->pick = 1;
        QCOMPARE(perform(*service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device \u2014 done"));
        QCOMPARE(menu->lastTitles, (QStringList{QStringLiteral("Phone"), QStringLiteral("Tablet")}));
        QVERIFY(logLines(log()).value(1).startsWith(QStringLiteral("shareUrls bbb ")));
        // -1 stands for closing the menu without a choice. The same service is used again and the
        // log keeps growing, so this second run is judged by its status alone.
        menu->pick = -1;
        QCOMPARE(perform(*service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device failed: no device chosen"));
    }

    // The daemon's own error text has to reach the user unchanged, after the "failed: " prefix.
    void sendToDeviceShareRefused()
    {
        QVERIFY(
            startKdeConnect({{QStringLiteral("abc"), QStringLiteral("Phone")}}, QStringLiteral("device went away")));
        auto service = shareService();
        QCOMPARE(perform(*service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device failed: device went away"));
    }

    // Qt Test calls this before init(), when m_dir is still null. The files are therefore
    // relative, and ejectPlans() makes them absolute.
    void ejectPlans_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("calls");
        const QString b = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
        const QString d = QStringLiteral("/org/freedesktop/UDisks2/drives/");
        // Both files are on sdb1, yet sdb2 must be unmounted as well because it shares the drive.
        // The count in the status is of drives, not partitions or files: two unmounts, "1
        // volume(s)".
        QTest::newRow("two files, one stick")
            << QStringList{QStringLiteral("stick1/docs/a.txt"), QStringLiteral("stick1/b.txt")}
            << QStringLiteral("Ejected 1 volume(s)")
            << QStringList{QStringLiteral("Unmount ") + b + QStringLiteral("sdb1"),
                           QStringLiteral("Unmount ") + b + QStringLiteral("sdb2"),
                           QStringLiteral("PowerOff ") + d + QStringLiteral("Stick")};
        // The order is forced from the inside out: the cleartext device is unmounted, then its
        // container locked, then the drive ejected. A container can't be locked while its
        // filesystem is still mounted.
        QTest::newRow("encrypted") << QStringList{QStringLiteral("crypt/c.txt")}
                                   << QStringLiteral("Ejected 1 volume(s)")
                                   << QStringList{QStringLiteral("Unmount ") + b + QStringLiteral("dm_0"),
                                                  QStringLiteral("Lock ") + b + QStringLiteral("sdc1"),
                                                  QStringLiteral("Eject ") + d + QStringLiteral("Crypt")};
        // Having nothing to eject is a plain status without the "failed" wording, and the daemon
        // must not be asked to change anything.
        QTest::newRow("system disk") << QStringList{QStringLiteral("internal/d.txt")}
                                     << QStringLiteral("Nothing to eject") << QStringList{};
        // The internal file is passed over without spoiling the rest. Crypt is finished before
        // Stick begins, matching the order of the dropped files. The last item is a mount point
        // itself, not a file below it, and still leads to both partitions of Stick.
        QTest::newRow("both drives") << QStringList{QStringLiteral("internal/d.txt"), QStringLiteral("crypt/c.txt"),
                                                    QStringLiteral("stick2")}
                                     << QStringLiteral("Ejected 2 volume(s)")
                                     << QStringList{QStringLiteral("Unmount ") + b + QStringLiteral("dm_0"),
                                                    QStringLiteral("Lock ") + b + QStringLiteral("sdc1"),
                                                    QStringLiteral("Eject ") + d + QStringLiteral("Crypt"),
                                                    QStringLiteral("Unmount ") + b + QStringLiteral("sdb1"),
                                                    QStringLiteral("Unmount ") + b + QStringLiteral("sdb2"),
                                                    QStringLiteral("PowerOff ") + d + QStringLiteral("Stick")};
    }

    void ejectPlans()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, status);
        QFETCH(QStringList, calls);
        QVERIFY(startFake("fake_udisks2.py", disks(), QStringLiteral("org.freedesktop.UDisks2")));
        auto service = ejectService();
        QStringList paths;
        for (const QString &f : files)
            paths.append(path(f));
        QCOMPARE(perform(*service, DropActionID::Eject, paths), status);
        // Comparing the whole list checks the order and also rules out extra calls, such as an
        // Unmount for sdb3.
        QCOMPARE(logLines(log()), calls);
    }

    void ejectRefused()
    {
        // The same drop without a refusal gives three calls: two unmounts and a PowerOff. Here the
        // first Unmount is refused but still logged, so one line means that sdb2 and the drive
        // were left alone.
        QVERIFY(startFake("fake_udisks2.py", disks({{QStringLiteral("Unmount"), QStringLiteral("Not authorized")}}),
                          QStringLiteral("org.freedesktop.UDisks2")));
        auto service = ejectService();
        QCOMPARE(perform(*service, DropActionID::Eject, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Eject failed: Not authorized"));
        // Nothing after the refusal.
        QCOMPARE(logLines(log()).size(), 1);
    }

    // Unlike sharing, ejecting without its daemon is an error. Just the prefix is fixed; the
    // reason after it is left open and printed if the check fails.
    void ejectWithoutUdisks()
    {
        auto service = ejectService();
        const QString status = perform(*service, DropActionID::Eject, {path(QStringLiteral("stick1/b.txt"))});
        QVERIFY2(status.startsWith(QStringLiteral("Eject failed: ")), qPrintable(status));
    }

    void noBusAtAll()
    {
        // What the application gets with no session or system bus.
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                   QStringLiteral("brimlet-no-bus"));
        // connectToBus reports failure through isConnected() and still returns an object, so the
        // backends can be built on a dead connection. This check makes sure the case really runs
        // without a bus.
        QVERIFY(!none.isConnected());
        DropActionBackends backends;
        backends.share = std::make_unique<KdeConnectShare>(none);
        backends.ejector = std::make_unique<UDisks2Ejector>(none);
        DropActionsService service(nullptr, m_dir->path(), std::move(backends));
        QCOMPARE(perform(service, DropActionID::SendToDevice, {path(QStringLiteral("stick1/b.txt"))}),
                 QStringLiteral("Send to Device failed: no reachable device"));
        const QString status = perform(service, DropActionID::Eject, {path(QStringLiteral("stick1/b.txt"))});
        QVERIFY2(status.startsWith(QStringLiteral("Eject failed: ")), qPrintable(status));
        // Connection names are registered for the whole process, so the entry is removed. The
        // copies still held keep the underlying object alive until they go out of scope.
        QDBusConnection::disconnectFromBus(QStringLiteral("brimlet-no-bus"));
    }
};

// A QCoreApplication is enough for D-Bus and needs no display. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDropBus)
#include "tst_dropbus.moc"
