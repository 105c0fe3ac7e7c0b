// Drop-action settings: the stored record, its mending, and when it is written.
#include "DropActionsService.h"
#include "DropConfig.h"
#include "SettingsStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace DropConfigCodec;

namespace {
// A made-up path that need not exist: apart from the cases that use a QTemporaryDir, the folders
// here are compared as text.
const QString kDesktop = QStringLiteral("/home/u/Desktop");

QByteArray record(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The actions, folders and format all differ from the defaults for kDesktop. A field that fell
// back therefore shows up in the comparison, for example "jpg" turning into "png".
QJsonObject fullRecord()
{
    return QJsonObject{
        {QStringLiteral("enabledActions"), QJsonArray{QStringLiteral("shelf"), QStringLiteral("copy")}},
        {QStringLiteral("shelfFolderPath"), QStringLiteral("/data/Shelf")},
        {QStringLiteral("copyFolderPath"), QStringLiteral("/data/Copies")},
        {QStringLiteral("moveFolderPath"), QStringLiteral("/data/Moved")},
        {QStringLiteral("imageConvertFormat"), QStringLiteral("jpg")},
    };
}

// Counts writes of the record by watching the store through a subclass-free
// route: the store's value before and after.
struct StoreFixture {
    // Must outlive the service that make() returns. The tests declare the fixture before the
    // unique_ptr, so the service is destroyed first.
    SettingsStore store;
    // With no parent the caller owns the result, and the tests put it straight into a unique_ptr.
    // The backends are empty since no action is performed here.
    DropActionsService *make(QObject *parent = nullptr)
    {
        return new DropActionsService(&store, kDesktop, DropActionBackends{}, parent);
    }
};
} // namespace

// Some cases call the codec directly with bytes; others go through a service and a store, which is
// where the rules about when to write can be seen.
class TestDropConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults()
    {
        // The trailing slash is deliberate: the folders must come out as if it were absent, with
        // no "//" before "Brimlet Shelf". Copy and move use the desktop itself; just the shelf
        // gets a folder of its own.
        const DropConfig d = DropConfigCodec::defaults(kDesktop + QLatin1Char('/'));
        QCOMPARE(d.enabledActions, (QList{DropActionID::SendToDevice, DropActionID::Zip, DropActionID::Unzip}));
        QCOMPARE(d.shelfFolder, QStringLiteral("/home/u/Desktop/Brimlet Shelf"));
        QCOMPARE(d.copyFolder, kDesktop);
        QCOMPARE(d.moveFolder, kDesktop);
        QCOMPARE(d.imageConvertFormat, QStringLiteral("png"));
    }

    void roundTrip()
    {
        DropConfig c = DropConfigCodec::defaults(kDesktop);
        c.enabledActions = {DropActionID::Eject, DropActionID::Shelf, DropActionID::OpenWith};
        // Quotes, spaces and a non-ASCII letter have to survive the JSON escaping and the UTF-8
        // bytes.
        c.shelfFolder = QStringLiteral("/home/u/My \"Shelf\" Ä");
        c.copyFolder = QStringLiteral("/mnt/a b");
        // Upper case on purpose: the codec must return the format as it was given, not a
        // normalised spelling.
        c.imageConvertFormat = QStringLiteral("JPEG");
        const QByteArray bytes = encode(c);
        const auto object = QJsonDocument::fromJson(bytes).object();
        // A setting added to the record changes this count, and the test has to change with it.
        QCOMPARE(object.keys().size(), 5);
        // The list keeps its order, so Eject stays first, stored under its raw name and not its
        // title.
        QCOMPARE(object.value(QStringLiteral("enabledActions")).toArray().first().toString(), QStringLiteral("eject"));
        // The fallback is built for "/x", so a field lost in encoding would come back with a
        // different value. The move folder, left at its default in c, would read "/x" where
        // /home/u/Desktop is expected.
        QCOMPARE(decode(bytes, DropConfigCodec::defaults(QStringLiteral("/x"))), c);
        // Another encoder's escaped slashes read the same.
        const QByteArray escaped = R"({"enabledActions":["zip"],"shelfFolderPath":"\/a\/b","copyFolderPath":"\/c",)"
                                   R"("moveFolderPath":"\/d","imageConvertFormat":"png"})";
        // JSON allows "\/" as another spelling of "/", so both forms must decode to the same path.
        QCOMPARE(decode(escaped, c)->shelfFolder, QStringLiteral("/a/b"));
    }

    void sendToDeviceKeepsItsStoredName()
    {
        // Records written before the action was retitled still load, and
        // are written back under the same raw value.
        const QByteArray stored = R"({"enabledActions":["airDrop","zip"],"shelfFolderPath":"/s",)"
                                  R"("copyFolderPath":"/c","moveFolderPath":"/m","imageConvertFormat":"png"})";
        const auto config = decode(stored, DropConfigCodec::defaults(kDesktop));
        QVERIFY(config);
        QCOMPARE(config->enabledActions.first(), DropActionID::SendToDevice);
        // Title and raw value are separate: the title is for display, the raw value is the storage
        // key. Changing the raw value would turn existing records' entries into unknown actions,
        // which are skipped on loading.
        QCOMPARE(DropActions::title(DropActionID::SendToDevice), QStringLiteral("Send to Device"));
        QCOMPARE(DropActions::fromRawValue(QStringLiteral("airDrop")), std::optional(DropActionID::SendToDevice));
        const auto object = QJsonDocument::fromJson(encode(*config)).object();
        QCOMPARE(object.value(QStringLiteral("enabledActions")).toArray().first().toString(),
                 QStringLiteral("airDrop"));
    }

    // Each row starts again from fullRecord() and damages one or two fields, so the undamaged ones
    // show that mending works field by field and doesn't discard the whole record.
    void mending_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("shelf");
        QTest::addColumn<QString>("format");

        const QStringList stored{QStringLiteral("shelf"), QStringLiteral("copy")};
        // The default actions by raw value, the form enabledActionsRaw() returns.
        const QStringList defaults{QStringLiteral("airDrop"), QStringLiteral("zip"), QStringLiteral("unzip")};
        const QString shelfDefault = kDesktop + QStringLiteral("/Brimlet Shelf");
        QJsonObject o;

        QTest::newRow("complete") << record(fullRecord()) << stored << QStringLiteral("/data/Shelf")
                                  << QStringLiteral("jpg");

        o = fullRecord();
        // An unknown name and a value that isn't a string are both dropped from the list, while
        // the known actions around them keep their order.
        o.insert(QStringLiteral("enabledActions"),
                 QJsonArray{QStringLiteral("shelf"), QStringLiteral("beamToMars"), 7, QStringLiteral("copy")});
        QTest::newRow("unknown action skipped, folders kept")
            << record(o) << stored << QStringLiteral("/data/Shelf") << QStringLiteral("jpg");

        o = fullRecord();
        // The first occurrence counts: shelf, copy, shelf loads as shelf, copy.
        o.insert(QStringLiteral("enabledActions"),
                 QJsonArray{QStringLiteral("shelf"), QStringLiteral("copy"), QStringLiteral("shelf")});
        QTest::newRow("duplicate loads once")
            << record(o) << stored << QStringLiteral("/data/Shelf") << QStringLiteral("jpg");

        o = fullRecord();
        // An empty list is a valid choice and must not be taken for a missing one, which would
        // bring the defaults back.
        o.insert(QStringLiteral("enabledActions"), QJsonArray{});
        QTest::newRow("empty list offers nothing")
            << record(o) << QStringList{} << QStringLiteral("/data/Shelf") << QStringLiteral("jpg");

        o = fullRecord();
        o.remove(QStringLiteral("imageConvertFormat"));
        QTest::newRow("missing format keeps the rest")
            << record(o) << stored << QStringLiteral("/data/Shelf") << QStringLiteral("png");

        o = fullRecord();
        // A relative path is replaced by the default and not resolved against the desktop or the
        // working directory.
        o.insert(QStringLiteral("shelfFolderPath"), QStringLiteral("Shelf"));
        QTest::newRow("relative folder falls back") << record(o) << stored << shelfDefault << QStringLiteral("jpg");

        o = fullRecord();
        o.insert(QStringLiteral("shelfFolderPath"), QString());
        QTest::newRow("empty folder falls back") << record(o) << stored << shelfDefault << QStringLiteral("jpg");

        o = fullRecord();
        o.insert(QStringLiteral("shelfFolderPath"), 12);
        // A bare string is not read as a list of one: the result is the three default actions, not
        // just zip. The format is intact and stays "jpg".
        o.insert(QStringLiteral("enabledActions"), QStringLiteral("zip"));
        QTest::newRow("wrong types fall back") << record(o) << defaults << shelfDefault << QStringLiteral("jpg");

        o = fullRecord();
        // This folder is usable, so it is tidied and kept: "/data//Shelf/" loads as "/data/Shelf".
        o.insert(QStringLiteral("shelfFolderPath"), QStringLiteral("/data//Shelf/"));
        QTest::newRow("folder cleaned") << record(o) << stored << QStringLiteral("/data/Shelf")
                                        << QStringLiteral("jpg");
    }

    // The last check decodes the stored bytes with defaults for "/elsewhere". If a mended value
    // had not been written back, the relative "Shelf" would decode to "/elsewhere/Brimlet Shelf"
    // and differ from the loaded settings.
    void mending()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, actions);
        QFETCH(QString, shelf);
        QFETCH(QString, format);

        StoreFixture f;
        // Has to come before make(), because the service reads the record while it is being
        // constructed.
        f.store.setData(kConfigKey, bytes);
        std::unique_ptr<DropActionsService> s(f.make());
        QCOMPARE(s->settings()->enabledActionsRaw(), actions);
        QCOMPARE(s->settings()->shelfFolder(), shelf);
        QCOMPARE(s->settings()->imageConvertFormat(), format);
        // What is stored afterwards is exactly what was loaded.
        QCOMPARE(decode(*f.store.data(kConfigKey), DropConfigCodec::defaults(QStringLiteral("/elsewhere"))),
                 s->settings()->config());
    }

    void undecodableRecordStaysUntilAChange()
    {
        StoreFixture f;
        const QByteArray junk("not json at all");
        f.store.setData(kConfigKey, junk);
        std::unique_ptr<DropActionsService> s(f.make());
        QCOMPARE(s->settings()->config(), DropConfigCodec::defaults(kDesktop));
        // Starting up runs on the defaults but leaves the unreadable bytes as they were. This
        // differs from a record that parses with bad fields, where the mended version is stored.
        QCOMPARE(*f.store.data(kConfigKey), junk);
        // The first assignment replaces the junk with a full record.
        s->settings()->setImageConvertFormat(QStringLiteral("bmp"));
        // The fallback is an empty config, so "bmp" can only have come from the stored bytes.
        QCOMPARE(decode(*f.store.data(kConfigKey), {})->imageConvertFormat, QStringLiteral("bmp"));
    }

    void firstStartWritesNothingAndCreatesNoFolder()
    {
        // A real, writable directory is needed here: under an invented path a folder could fail to
        // be created for other reasons, and the check would prove nothing.
        QTemporaryDir home;
        SettingsStore store;
        const QString desktop = home.path() + QStringLiteral("/Desktop");
        QDir().mkpath(desktop);
        DropActionsService s(&store, desktop, DropActionBackends{});
        // Defaults live in memory until something is assigned; reading them must not store them.
        QVERIFY(!store.contains(kConfigKey));
        QCOMPARE(s.settings()->shelfFolder(), desktop + QStringLiteral("/Brimlet Shelf"));
        QVERIFY(!QFileInfo::exists(s.settings()->shelfFolder()));
    }

    void everyAssignmentWritesAndNotifies()
    {
        StoreFixture f;
        std::unique_ptr<DropActionsService> s(f.make());
        QSignalSpy spy(s->settings(), &DropActionsSettings::enabledActionsChanged);
        // Assigns the value already in force. It must still emit the signal and write, so that a
        // user's confirmation of the defaults ends up in the store.
        s->settings()->setEnabledActions(s->settings()->enabledActions());
        QCOMPARE(spy.size(), 1);
        QVERIFY(f.store.contains(kConfigKey));

        // Same value again: the record is written again (remove proves it).
        f.store.remove(kConfigKey);
        // With the record removed just before, finding it again proves a second write, and the
        // spy's count of 2 proves a second signal.
        s->settings()->setEnabledActions(s->settings()->enabledActions());
        QVERIFY(f.store.contains(kConfigKey));
        QCOMPARE(spy.size(), 2);

        // The setter takes a folder that doesn't exist, stores it as given and doesn't create it.
        s->settings()->setShelfFolder(QStringLiteral("/nowhere/at/all"));
        QCOMPARE(decode(*f.store.data(kConfigKey), {})->shelfFolder, QStringLiteral("/nowhere/at/all"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/nowhere/at/all")));
    }

    void defaultDesktopFromUserDirs()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables are redirected, so that the lookup reads the user-dirs file written below
        // and not the one of the account running the test.
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        QDir().mkpath(home.path() + QStringLiteral("/.config"));
        QDir().mkpath(home.path() + QStringLiteral("/Schreibtisch"));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // "$HOME" goes into the file literally; whoever reads the file expands it, here to the
        // temporary directory. The folder name differs from "Desktop", so a hard-coded default
        // would fail the comparison.
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        // Closing flushes the buffered line to disk before the lookup reads it.
        dirs.close();
        QCOMPARE(DropActionsSettings::defaultDesktopFolder(), home.path() + QStringLiteral("/Schreibtisch"));
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

QTEST_GUILESS_MAIN(TestDropConfig)
#include "tst_dropconfig.moc"
