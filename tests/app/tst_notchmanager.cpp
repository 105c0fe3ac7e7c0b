/*
 * Tests the manager that holds the notch's settings, widget zones and profiles, keeps them in a
 * settings store and rebuilds one window per screen. Each test prepares a store first and then
 * constructs the manager, since construction reads the store and seeds it when no usable profile
 * list is there. Setters write at once but leave the rebuild to the event loop, while applyNotch()
 * rebuilds inside the call. The tests therefore let a turn pass and compare running totals of
 * rebuilds and of windows opened and closed by the fakes.
 */
#include "AppFakes.h"
#include "NotchManager.h"
#include "SettingsStore.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using Setup = std::function<void(SettingsStore &)>;
// Lets a table row carry a function that prepares the store, since QTest keeps row values as meta
// types.
Q_DECLARE_METATYPE(Setup)

namespace {
using W = NotchWidgetType;
using Widgets = std::array<NotchWidgetType, 5>;

const auto kProfiles = QStringLiteral("notchProfiles");
const auto kIndex = QStringLiteral("activeProfileIndex");

// Reads the zones from far left to far right. The constants below and the window configuration use
// the same order, so whole arrays can be compared.
Widgets widgetsOf(const NotchManager &m)
{
    return {m.farLeftWidget(), m.leftWidget(), m.centerWidget(), m.rightWidget(), m.farRightWidget()};
}

NotchProfile profile(const QString &name, Widgets w)
{
    // Each call makes a new id, so two profiles built from the same arguments still differ in it;
    // tests on such lists compare names instead.
    return NotchProfile{QUuid::createUuid(), name, w[0], w[1], w[2], w[3], w[4]};
}

void storeProfiles(SettingsStore &s, const QList<NotchProfile> &list)
{
    s.setData(kProfiles, NotchProfile::encodeList(list));
}

QList<NotchProfile> storedProfiles(const SettingsStore &s)
{
    const auto data = s.data(kProfiles);
    // Absent and undecodable data both come back as an empty list. A test that has to tell these
    // from a stored empty list looks at the raw bytes.
    return data ? NotchProfile::decodeList(*data).value_or(QList<NotchProfile>{}) : QList<NotchProfile>{};
}

// The stored form of one key, comparable also for NaN.
QByteArray storedForm(const SettingsStore &s, const QString &key)
{
    const auto v = s.value(key);
    // An absent key gives an empty array, so two stores that both lack the key compare equal.
    return v ? SettingsStore::serialize({{key, *v}}) : QByteArray();
}

QStringList namesOf(const QList<NotchProfile> &list)
{
    QStringList names;
    for (const auto &p : list)
        names << p.name;
    return names;
}

// The zones that seeding puts in place on a first start.
const Widgets kDefaultWidgets{W::Media, W::Pomodoro, W::Weather, W::SystemMonitor, W::DropActions};
// The zones of the built-in profile at index 2.
const Widgets kSystemWidgets{W::Clock, W::Network, W::Volume, W::SystemMonitor, W::Bluetooth};

// A manager over an in-memory store with two fake screens; counts rebuilds.
struct Fixture {
    // The order matters: the setup fills the store before the manager reads it in its constructor.
    // The spy comes last, so signals sent during construction are not counted, but a rebuild left
    // for the event loop would be.
    explicit Fixture(const Setup &setup = {})
    {
        if (setup)
            setup(store);
        manager = std::make_unique<NotchManager>(store, NotchServices{}, windows, screens);
        rebuilds = std::make_unique<QSignalSpy>(manager.get(), &NotchManager::notchApplied);
    }
    // Lets the end of the current event-loop turn happen.
    int rebuildsAfterTurn()
    {
        // Delivers a pending rebuild. The result is the total since the fixture was made, not the
        // number for this turn, so a test that expects 1 and later 2 means one more.
        QCoreApplication::processEvents();
        return int(rebuilds->count());
    }

    // Members are destroyed in reverse order: the spy goes first, then the manager, and last the
    // store, windows and screens that the manager was given. Moving the manager up would let it
    // outlive them.
    SettingsStore store;
    FakeWindows windows;
    FakeScreens screens{2};
    std::unique_ptr<NotchManager> manager;
    std::unique_ptr<QSignalSpy> rebuilds;
};

// Three profiles A, B, C with `active` stored as the active index.
Setup threeProfiles(int active)
{
    // The index is captured by value because the function runs later, when the fixture is built.
    return [active](SettingsStore &s) {
        storeProfiles(s,
                      {profile(QStringLiteral("A"), {W::Clock, W::None, W::None, W::None, W::None}),
                       profile(QStringLiteral("B"), {W::Quote, W::None, W::None, W::None, W::None}),
                       profile(QStringLiteral("C"), {W::Todo, W::None, W::None, W::None, W::None})});
        s.setInteger(kIndex, active);
    };
}
} // namespace

class TestNotchManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStart();
    void seedingRunsOnce();
    void readingRules_data();
    void readingRules();
    void profileListReading_data();
    void profileListReading();
    void activeIndexReading_data();
    void activeIndexReading();
    void emptyProfileList();
    void applyProfile();
    void applyProfileOutOfRange();
    void deleteProfile_data();
    void deleteProfile();
    void saveCurrentAsProfile();
    void renameProfile();
    void enabledSwitchClosesAndReopens();
    void equalValueStillWritesAndRebuilds_data();
    void equalValueStillWritesAndRebuilds();
    void rebuildsAreCoalescedPerTurn();
    void windowsGetCurrentValues();
    void screenCountChangeReachesNewWindows();
    void rawWidgetSetterIgnoresUnknownText();
    void followsAnotherManagersChanges();
};

void TestNotchManager::firstStart()
{
    Fixture f;
    NotchManager &m = *f.manager;
    QCOMPARE(m.isEnabled(), true);
    QCOMPARE(m.notchWidth(), 200.0);
    QCOMPARE(m.notchHeight(), 36.0);
    QCOMPARE(m.cornerRadius(), 10.0);
    QCOMPARE(m.expandedTopPadding(), 20.0);
    for (int z = 0; z < NotchManager::ZoneCount; ++z)
        QCOMPARE(m.zoneWidth(NotchManager::Zone(z)), 1.0);
    // An empty store counts as a first start: the built-in profiles are taken and the zones are
    // set from the seeds, not from the fallbacks that reading an absent key gives.
    QCOMPARE(m.profiles(), NotchProfile::builtIns());
    QCOMPARE(widgetsOf(m), kDefaultWidgets);
    QCOMPARE(m.activeProfileIndex(), 0);

    // The seeded zones, the seeded list and its index are stored; nothing else.
    QCOMPARE(f.store.string(QStringLiteral("farLeftWidget")), QStringLiteral("media"));
    QCOMPARE(f.store.string(QStringLiteral("leftWidget")), QStringLiteral("pomodoro"));
    QCOMPARE(f.store.string(QStringLiteral("centerWidget")), QStringLiteral("weather"));
    QCOMPARE(f.store.string(QStringLiteral("rightWidget")), QStringLiteral("systemMonitor"));
    QCOMPARE(f.store.string(QStringLiteral("farRightWidget")), QStringLiteral("dropActions"));
    QCOMPARE(storedProfiles(f.store), NotchProfile::builtIns());
    QCOMPARE(f.store.integer(kIndex), qint64(0));
    for (const char *key :
         {"isEnabled", "notchWidth", "notchHeight", "cornerRadius", "expandedTopPadding", "farLeftZoneWidth",
          "leftZoneWidth", "centerZoneWidth", "rightZoneWidth", "farRightZoneWidth"})
        QVERIFY2(!f.store.contains(QLatin1String(key)), key);

    // Construction opens no window.
    QCOMPARE(f.rebuildsAfterTurn(), 0);
    QCOMPARE(f.windows.created, 0);
}

void TestNotchManager::seedingRunsOnce()
{
    SettingsStore store;
    FakeWindows windows;
    FakeScreens screens;
    {
        // The first manager is gone before the second is made, as with two launches over the same
        // settings.
        NotchManager first(store, {}, windows, screens);
        first.setFarLeftWidget(W::Quote);
    }
    NotchManager second(store, {}, windows, screens);
    // Seeding again would have put media back here. The four profiles below likewise show that the
    // built-ins were not appended a second time.
    QCOMPARE(second.farLeftWidget(), W::Quote);
    QCOMPARE(second.profiles().size(), 4);
}

void TestNotchManager::readingRules_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");

    // Stores a valid list before the row's own change. Without it the constructor would seed the
    // zones, and the rows for absent or unknown widgets would see the seeds rather than the
    // reading rules.
    auto withList = [](Setup more) {
        return Setup([more](SettingsStore &s) {
            storeProfiles(s, NotchProfile::builtIns());
            more(s);
        });
    };
    QTest::newRow("isEnabled false") << withList([](SettingsStore &s) {
        s.setBool(QStringLiteral("isEnabled"), false);
    }) << "isEnabled" << QVariant(false);
    // A value of the wrong type counts as absent. Both "no" here and 0 in the next row would give
    // false if they were converted, so true proves the default is used.
    QTest::newRow("isEnabled as text") << withList([](SettingsStore &s) {
        s.setString(QStringLiteral("isEnabled"), QStringLiteral("no"));
    }) << "isEnabled" << QVariant(true);
    QTest::newRow("isEnabled as number") << withList([](SettingsStore &s) {
        s.setInteger(QStringLiteral("isEnabled"), 0);
    }) << "isEnabled" << QVariant(true);
    QTest::newRow("width stored") << withList([](SettingsStore &s) {
        s.setDouble(QStringLiteral("notchWidth"), 250.5);
    }) << "notchWidth" << QVariant(250.5);
    // An integer is accepted where a double is expected, whereas text and a Boolean in the next
    // rows fall back to the default.
    QTest::newRow("width as integer") << withList([](SettingsStore &s) {
        s.setInteger(QStringLiteral("notchWidth"), 300);
    }) << "notchWidth" << QVariant(300.0);
    QTest::newRow("width as text") << withList([](SettingsStore &s) {
        s.setString(QStringLiteral("notchWidth"), QStringLiteral("300"));
    }) << "notchWidth" << QVariant(200.0);
    QTest::newRow("height as Boolean") << withList([](SettingsStore &s) {
        s.setBool(QStringLiteral("notchHeight"), true);
    }) << "notchHeight" << QVariant(36.0);
    // NaN and infinity have the right type but are no usable size, so the default applies.
    QTest::newRow("radius NaN") << withList([](SettingsStore &s) {
        s.setDouble(QStringLiteral("cornerRadius"), std::numeric_limits<double>::quiet_NaN());
    }) << "cornerRadius" << QVariant(10.0);
    QTest::newRow("padding infinite") << withList([](SettingsStore &s) {
        s.setDouble(QStringLiteral("expandedTopPadding"), std::numeric_limits<double>::infinity());
    }) << "expandedTopPadding" << QVariant(20.0);
    QTest::newRow("zone width stored") << withList([](SettingsStore &s) {
        s.setDouble(QStringLiteral("rightZoneWidth"), 0.1);
    }) << "rightZoneWidth" << QVariant(0.1);
    QTest::newRow("zone width as text") << withList([](SettingsStore &s) {
        s.setString(QStringLiteral("farLeftZoneWidth"), QStringLiteral("2"));
    }) << "farLeftZoneWidth" << QVariant(1.0);
    QTest::newRow("widget stored") << withList([](SettingsStore &s) {
        s.setString(QStringLiteral("rightWidget"), QStringLiteral("todo"));
    }) << "rightWidget" << QVariant(QStringLiteral("todo"));
    // Unknown text falls back to the zone's own default, which is none for the center, media for
    // the left and clock for the far right.
    QTest::newRow("center names no kind")
        << withList([](SettingsStore &s) { s.setString(QStringLiteral("centerWidget"), QStringLiteral("bogus")); })
        << "centerWidget" << QVariant(QStringLiteral("none"));
    // Widget names are matched by case: "Media" is not "media", so the far right zone shows its
    // fallback.
    QTest::newRow("widget with capital") << withList([](SettingsStore &s) {
        s.setString(QStringLiteral("farRightWidget"), QStringLiteral("Media"));
    }) << "farRightWidget" << QVariant(QStringLiteral("clock"));
    QTest::newRow("widget as number") << withList([](SettingsStore &s) {
        s.setInteger(QStringLiteral("leftWidget"), 3);
    }) << "leftWidget" << QVariant(QStringLiteral("media"));
    // The fallback for an absent key is not the seed: the left zone reads media here but is seeded
    // with pomodoro.
    QTest::newRow("left absent") << withList([](SettingsStore &) {}) << "leftWidget"
                                 << QVariant(QStringLiteral("media"));
    QTest::newRow("far right absent") << withList([](SettingsStore &) {}) << "farRightWidget"
                                      << QVariant(QStringLiteral("clock"));
    QTest::newRow("far left absent") << withList([](SettingsStore &) {}) << "farLeftWidget"
                                     << QVariant(QStringLiteral("none"));
}

void TestNotchManager::readingRules()
{
    QFETCH(Setup, setup);
    QFETCH(QString, property);
    QFETCH(QVariant, expected);

    // The same setup in a store no manager touches; comparing the two shows that reading wrote
    // nothing back.
    SettingsStore reference;
    setup(reference);
    Fixture f(setup);
    // Read by property name, so one test body serves Booleans, numbers and widgets, the last of
    // which appear as text.
    QCOMPARE(f.manager->property(property.toLatin1().constData()), expected);
    // A value of the wrong type stays stored until the setting is assigned.
    QCOMPARE(storedForm(f.store, property), storedForm(reference, property));
    QCOMPARE(f.rebuildsAfterTurn(), 0);
}

void TestNotchManager::profileListReading_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("seeded");

    QTest::newRow("valid list") << Setup([](SettingsStore &s) {
        storeProfiles(s, {profile(QStringLiteral("Mine"), kSystemWidgets)});
    }) << false;
    QTest::newRow("absent") << Setup([](SettingsStore &) {}) << true;
    // The content is a valid list but stored as text. The type decides, so it counts as no list.
    QTest::newRow("not data") << Setup([](SettingsStore &s) {
        s.setString(kProfiles, QString::fromUtf8(NotchProfile::encodeList(NotchProfile::builtIns())));
    }) << true;
    QTest::newRow("invalid JSON") << Setup([](SettingsStore &s) { s.setData(kProfiles, "[{"); }) << true;
    // The center widget is a number. One bad field rejects the whole list instead of dropping that
    // profile.
    QTest::newRow("one bad profile") << Setup([](SettingsStore &s) {
        s.setData(kProfiles,
                  "[{\"id\":\"7E2F4B0C-9F51-4C55-9A0B-2C8A1F1E2D3C\",\"name\":\"x\","
                  "\"farLeftWidget\":\"clock\",\"leftWidget\":\"clock\",\"centerWidget\":3,"
                  "\"rightWidget\":\"clock\",\"farRightWidget\":\"clock\"}]");
    }) << true;
}

void TestNotchManager::profileListReading()
{
    QFETCH(Setup, setup);
    QFETCH(bool, seeded);

    // The user's own zones, which only seeding replaces.
    Fixture f([&setup](SettingsStore &s) {
        setup(s);
        // Set after the row's setup as a marker: it survives when the list is accepted and turns
        // into media when seeding runs.
        s.setString(QStringLiteral("farLeftWidget"), QStringLiteral("quote"));
    });
    if (seeded) {
        QCOMPARE(f.manager->profiles(), NotchProfile::builtIns());
        QCOMPARE(widgetsOf(*f.manager), kDefaultWidgets);
        QCOMPARE(f.store.string(QStringLiteral("farLeftWidget")), QStringLiteral("media"));
        QCOMPARE(storedProfiles(f.store), NotchProfile::builtIns());
    } else {
        QCOMPARE(namesOf(f.manager->profiles()), QStringList{QStringLiteral("Mine")});
        QCOMPARE(f.manager->farLeftWidget(), W::Quote);
        // With an accepted list nothing is filled in: the missing zone and the missing index stay
        // out of the store.
        QVERIFY(!f.store.contains(QStringLiteral("leftWidget")));
        QVERIFY(!f.store.contains(kIndex));
    }
}

void TestNotchManager::activeIndexReading_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("expected");

    auto stored = [](SettingsStore::Value v) {
        return Setup([v](SettingsStore &s) {
            storeProfiles(s, NotchProfile::builtIns());
            s.set(kIndex, v);
        });
    };
    QTest::newRow("2") << stored(qint64(2)) << 2;
    // The four built-ins allow 0 to 3. An index outside goes to 0 and is not clamped to the
    // nearest end, so 7 gives 0 and not 3.
    QTest::newRow("out of range 7") << stored(qint64(7)) << 0;
    QTest::newRow("negative") << stored(qint64(-1)) << 0;
    QTest::newRow("last") << stored(qint64(3)) << 3;
    // The index is read more leniently than the other settings: 2.9 gives 2, the text "2" gives 2
    // and true gives 1.
    QTest::newRow("double truncates") << stored(2.9) << 2;
    QTest::newRow("numeric text") << stored(QStringLiteral("2")) << 2;
    QTest::newRow("Boolean") << stored(true) << 1;
    QTest::newRow("other text") << stored(QStringLiteral("x")) << 0;
    // Raw bytes are not converted, even though the same digit stored as text is.
    QTest::newRow("data") << stored(QByteArray("2")) << 0;
}

void TestNotchManager::activeIndexReading()
{
    QFETCH(Setup, setup);
    QFETCH(int, expected);

    SettingsStore reference;
    setup(reference);
    Fixture f(setup);
    QCOMPARE(f.manager->activeProfileIndex(), expected);
    // A correction stays in memory.
    QCOMPARE(f.store.value(kIndex), reference.value(kIndex));
}

void TestNotchManager::emptyProfileList()
{
    // An empty list is a valid one, so nothing is seeded and the zones show their reading
    // fallbacks.
    Fixture f([](SettingsStore &s) { s.setData(kProfiles, "[]"); });
    NotchManager &m = *f.manager;
    QVERIFY(m.profiles().isEmpty());
    QCOMPARE(m.activeProfileIndex(), 0);
    QCOMPARE(widgetsOf(m), (Widgets{W::None, W::Media, W::None, W::None, W::Clock}));

    // Index 0 is already out of range here. Both calls must leave the store as it was, down to the
    // bytes of the list.
    m.applyProfile(0);
    m.deleteProfile(0);
    QCOMPARE(f.rebuildsAfterTurn(), 0);
    QVERIFY(!f.store.contains(kIndex));
    QCOMPARE(f.store.data(kProfiles), QByteArray("[]"));

    // Saving appends and makes the new profile active, which writes the index for the first time.
    m.saveCurrentAsProfile(QStringLiteral("Only"));
    QCOMPARE(namesOf(m.profiles()), QStringList{QStringLiteral("Only")});
    QCOMPARE(m.activeProfileIndex(), 0);
    QCOMPARE(storedProfiles(f.store), m.profiles());
    QCOMPARE(f.store.integer(kIndex), qint64(0));
}

void TestNotchManager::applyProfile()
{
    Fixture f;
    NotchManager &m = *f.manager;
    // A width that differs from the default, to show later that a profile carries widgets but no
    // widths. It accounts for the first rebuild.
    m.setFarLeftZoneWidth(2.5);
    QCOMPARE(f.rebuildsAfterTurn(), 1);
    const QByteArray listBefore = *f.store.data(kProfiles);
    QSignalSpy center(&m, &NotchManager::centerWidgetChanged);
    QSignalSpy index(&m, &NotchManager::activeProfileIndexChanged);

    // Changes five zones and the index in one call, yet each property watched here notifies once
    // and a single rebuild follows.
    m.applyProfile(2);
    QCOMPARE(widgetsOf(m), kSystemWidgets);
    QCOMPARE(m.activeProfileIndex(), 2);
    QCOMPARE(f.store.integer(kIndex), qint64(2));
    QCOMPARE(f.store.string(QStringLiteral("centerWidget")), QStringLiteral("volume"));
    QCOMPARE(center.count(), 1);
    QCOMPARE(index.count(), 1);
    // Suppression must not outlast the call.
    QCOMPARE(m.suppressApply(), false);
    QCOMPARE(f.rebuildsAfterTurn(), 2); // exactly one more
    QCOMPARE(f.windows.configs.last().widgets, kSystemWidgets);
    // Widths, dimensions and the stored list stay.
    QCOMPARE(m.farLeftZoneWidth(), 2.5);
    QCOMPARE(*f.store.data(kProfiles), listBefore);

    // The active profile again still rebuilds.
    m.applyProfile(2);
    QCOMPARE(f.rebuildsAfterTurn(), 3);
}

void TestNotchManager::applyProfileOutOfRange()
{
    Fixture f;
    // Marks the zones as edited since profile 0 was applied: if a bad index fell back to that
    // profile, weather would return.
    f.manager->setCenterWidget(W::Quote);
    f.rebuildsAfterTurn();
    // Just below the range, the first index past the four built-ins, and one far outside.
    for (int i : {-1, 4, 100}) {
        f.manager->applyProfile(i);
        QCOMPARE(f.manager->centerWidget(), W::Quote);
        QCOMPARE(f.manager->activeProfileIndex(), 0);
    }
    // The single rebuild belongs to setCenterWidget above; the refused calls add none.
    QCOMPARE(f.rebuildsAfterTurn(), 1);
}

void TestNotchManager::deleteProfile_data()
{
    QTest::addColumn<int>("profileCount");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("expectedActive");

    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // The index is not shifted: the marker falls on the profile after it.
    QTest::newRow("before the active") << 3 << 1 << 0 << QStringList{QStringLiteral("B"), QStringLiteral("C")} << 1;
    // Index 2 no longer exists once two profiles remain, so it moves to the new last one, 1.
    QTest::newRow("the last, active") << 3 << 2 << 2 << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 1;
    QTest::newRow("after the active") << 3 << 0 << 1 << QStringList{QStringLiteral("A"), QStringLiteral("C")} << 0;
    // The index stays 0 and now means B, although the zones on screen are still those from before.
    QTest::newRow("the active, first") << 3 << 0 << 0 << QStringList{QStringLiteral("B"), QStringLiteral("C")} << 0;
    QTest::newRow("out of range") << 3 << 1 << 3 << abc << 1;
    QTest::newRow("negative") << 3 << 1 << -1 << abc << 1;
    // The last remaining profile cannot be deleted, so the list does not become empty this way.
    QTest::newRow("single profile") << 1 << 0 << 0 << QStringList{QStringLiteral("A")} << 0;
}

void TestNotchManager::deleteProfile()
{
    QFETCH(int, profileCount);
    QFETCH(int, active);
    QFETCH(int, position);
    QFETCH(QStringList, names);
    QFETCH(int, expectedActive);

    // Stores A, B and C with the active index, then cuts the list to the row's count; a count of 1
    // leaves A.
    Fixture f([&](SettingsStore &s) {
        threeProfiles(active)(s);
        QList<NotchProfile> list = storedProfiles(s);
        storeProfiles(s, list.mid(0, profileCount));
    });
    NotchManager &m = *f.manager;
    // Deleting changes the list and the index. The zones in use stay, even when the active profile
    // goes, and so no rebuild is needed.
    const Widgets zones = widgetsOf(m);
    const bool changes = names.size() != profileCount;

    m.deleteProfile(position);
    QCOMPARE(namesOf(m.profiles()), names);
    QCOMPARE(m.activeProfileIndex(), expectedActive);
    QCOMPARE(widgetsOf(m), zones);
    QCOMPARE(f.rebuildsAfterTurn(), 0);
    QCOMPARE(namesOf(storedProfiles(f.store)), names);
    QCOMPARE(f.store.integer(kIndex), qint64(changes ? expectedActive : active));
}

void TestNotchManager::saveCurrentAsProfile()
{
    Fixture f;
    NotchManager &m = *f.manager;
    // An edit on top of the active profile: the saved one must take the zones as they are now,
    // with the other zones still from the seed.
    m.setCenterWidget(W::Quote);
    f.rebuildsAfterTurn();

    m.saveCurrentAsProfile(QStringLiteral(" R&D "));
    QCOMPARE(m.profiles().size(), 5);
    QCOMPARE(m.activeProfileIndex(), 4);
    const NotchProfile &added = m.profiles().last();
    QCOMPARE(added.name, QStringLiteral(" R&D ")); // unchanged, untested
    QCOMPARE(added.centerWidget, W::Quote);
    QCOMPARE(added.farLeftWidget, W::Media);
    QVERIFY(!added.id.isNull());
    QVERIFY(added.id != m.profiles().first().id);
    QCOMPARE(storedProfiles(f.store), m.profiles());
    QCOMPARE(f.store.integer(kIndex), qint64(4));
    // Still the one rebuild from setCenterWidget: saving changes nothing that the windows show.
    QCOMPARE(f.rebuildsAfterTurn(), 1);
}

void TestNotchManager::renameProfile()
{
    Fixture f;
    NotchManager &m = *f.manager;
    QSignalSpy changed(&m, &NotchManager::profilesChanged);
    m.renameProfile(1, QStringLiteral("Deep Work"));
    QCOMPARE(m.profileNames().at(1), QStringLiteral("Deep Work"));
    QCOMPARE(namesOf(storedProfiles(f.store)).at(1), QStringLiteral("Deep Work"));
    QCOMPARE(changed.count(), 1);

    const QList<NotchProfile> before = m.profiles();
    // With four profiles, 4 is the first index past the end. Bad indexes are ignored without
    // touching the list.
    m.renameProfile(4, QStringLiteral("x"));
    m.renameProfile(-1, QStringLiteral("x"));
    QCOMPARE(m.profiles(), before);
    QCOMPARE(f.rebuildsAfterTurn(), 0);
}

void TestNotchManager::enabledSwitchClosesAndReopens()
{
    Fixture f;
    NotchManager &m = *f.manager;
    // Rebuilds inside the call, so the controllers can be counted without an event-loop turn.
    m.applyNotch();
    QCOMPARE(m.controllers().size(), size_t(2));
    QCOMPARE(f.windows.live, 2);

    m.setIsEnabled(false);
    QCOMPARE(f.store.boolValue(QStringLiteral("isEnabled")), false);
    // Switching off also counts as a rebuild: it closes both windows and opens none, so the number
    // created stays at 2.
    QCOMPARE(f.rebuildsAfterTurn(), 2);
    QCOMPARE(f.windows.closed, 2);
    QCOMPARE(f.windows.live, 0);
    QCOMPARE(f.windows.created, 2);

    m.setIsEnabled(true);
    QCOMPARE(f.rebuildsAfterTurn(), 3);
    QCOMPARE(f.windows.live, 2);
    QCOMPARE(f.windows.created, 4);

    // One window per screen the list has now.
    f.screens.count = 3;
    // Closes the two old windows before three new ones stand: closed goes from 2 to 4, and live is
    // 3. The screen count was set directly, so the call is what picks it up.
    m.applyNotch();
    QCOMPARE(f.windows.live, 3);
    QCOMPARE(f.windows.closed, 4);
}

void TestNotchManager::equalValueStillWritesAndRebuilds_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("isEnabled") << "isEnabled" << QVariant(true);
    QTest::newRow("notchWidth") << "notchWidth" << QVariant(200.0);
    QTest::newRow("notchHeight") << "notchHeight" << QVariant(36.0);
    QTest::newRow("cornerRadius") << "cornerRadius" << QVariant(10.0);
    QTest::newRow("expandedTopPadding") << "expandedTopPadding" << QVariant(20.0);
    QTest::newRow("centerZoneWidth") << "centerZoneWidth" << QVariant(1.0);
    QTest::newRow("farRightZoneWidth") << "farRightZoneWidth" << QVariant(1.0);
    QTest::newRow("leftWidget") << "leftWidget" << QVariant(QStringLiteral("pomodoro"));
    QTest::newRow("farLeftWidget") << "farLeftWidget" << QVariant(QStringLiteral("media"));
}

void TestNotchManager::equalValueStillWritesAndRebuilds()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);

    // The stored list prevents seeding. Two zones are stored with the values the rows assign
    // again; the other rows assign the default of a setting that is absent from the store.
    Fixture f([](SettingsStore &s) {
        storeProfiles(s, NotchProfile::builtIns());
        for (const char *k : {"farLeftWidget", "leftWidget", "centerWidget", "rightWidget", "farRightWidget"})
            s.remove(QLatin1String(k));
        s.setString(QStringLiteral("farLeftWidget"), QStringLiteral("media"));
        s.setString(QStringLiteral("leftWidget"), QStringLiteral("pomodoro"));
    });
    NotchManager &m = *f.manager;
    // Finds the property's own change signal through the meta object, so that each row watches the
    // right one.
    const QMetaProperty meta = m.metaObject()->property(m.metaObject()->indexOfProperty(property.toLatin1()));
    QSignalSpy notified(&m, meta.notifySignal());

    QVERIFY(m.setProperty(property.toLatin1().constData(), value));
    QCOMPARE(m.property(property.toLatin1().constData()), value);
    // Setters do not compare with the old value: an equal one still notifies, is written and
    // schedules a rebuild.
    QCOMPARE(notified.count(), 1);
    const auto stored = f.store.value(property);
    QVERIFY(stored);
    // Unwraps whichever type the store holds into a QVariant to compare it with the assigned
    // value.
    QCOMPARE(std::visit([](const auto &v) { return QVariant::fromValue(v); }, *stored), value);
    QCOMPARE(f.rebuildsAfterTurn(), 1);
}

void TestNotchManager::rebuildsAreCoalescedPerTurn()
{
    Fixture f;
    NotchManager &m = *f.manager;
    // A slider drag and a "Reset" in one turn.
    for (int w = 150; w <= 300; w += 10)
        m.setNotchWidth(w);
    m.setFarLeftZoneWidth(1.0);
    m.setLeftZoneWidth(1.0);
    m.setCenterZoneWidth(1.0);
    m.setRightZoneWidth(1.0);
    m.setFarRightZoneWidth(0.5);
    // Applying a profile joins the rebuild already pending instead of adding its own.
    m.applyProfile(1);
    QVERIFY(m.isApplyScheduled());
    QCOMPARE(f.windows.created, 0);

    // Sixteen width changes, five zone widths and a profile make one rebuild, with one window for
    // each of the two screens.
    QCOMPARE(f.rebuildsAfterTurn(), 1);
    QCOMPARE(f.windows.created, 2);
    // The windows are built from the values at the end of the turn, so the last of the widths
    // wins.
    QCOMPARE(f.windows.configs.last().notchWidth, 300.0);
    QCOMPARE(f.windows.configs.last().zoneWidths[4], 0.5);
    QCOMPARE(f.store.number(QStringLiteral("notchWidth")), 300.0);

    // Nothing left over for the next turn.
    QCOMPARE(f.rebuildsAfterTurn(), 1);

    // A direct rebuild takes the pending one's place.
    m.setNotchHeight(40);
    m.applyNotch();
    // The total goes from 1 to 2. Had the pending rebuild stayed in the queue, it would be 3.
    QCOMPARE(f.rebuildsAfterTurn(), 2);
}

void TestNotchManager::windowsGetCurrentValues()
{
    Fixture f;
    NotchManager &m = *f.manager;
    // The values differ from the defaults and from each other, so a field that was swapped or left
    // out would show.
    m.setNotchWidth(180.5);
    m.setNotchHeight(32);
    m.setCornerRadius(8);
    m.setExpandedTopPadding(24);
    m.setRightZoneWidth(2);
    m.setRightWidget(W::Calendar);
    m.applyNotch();
    QCOMPARE(f.windows.configs.size(), 2);
    const NotchWindowConfig &c = f.windows.configs.first();
    QCOMPARE(c.notchWidth, 180.5);
    QCOMPARE(c.notchHeight, 32.0);
    QCOMPARE(c.cornerRadius, 8.0);
    QCOMPARE(c.expandedTopPadding, 24.0);
    // Just the fourth entry, the right zone, was changed.
    QCOMPARE(c.zoneWidths, (std::array<double, 5>{1, 1, 1, 2, 1}));
    QCOMPARE(c.widgets, (Widgets{W::Media, W::Pomodoro, W::Weather, W::Calendar, W::DropActions}));
}

void TestNotchManager::screenCountChangeReachesNewWindows()
{
    // The rebuild closes the strips that saw the change, so the new
    // windows are told; a first build or the same count tells nothing.
    Fixture f;
    NotchManager &m = *f.manager;
    // No event-loop turn happens in this test, so the windows counted here come from the direct
    // calls. The first build has no earlier screen count to compare with and gives no notice.
    m.applyNotch();
    QCOMPARE(f.windows.configs.last().startNotice, QString());
    f.screens.change(3);
    m.applyNotch();
    // Two windows from the first build and three from this one; the loop below looks at the new
    // three.
    QCOMPARE(f.windows.configs.size(), 5);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(f.windows.configs.at(i).startNotice, QStringLiteral("Monitor connected"));
    m.setNotchWidth(210); // same screens
    m.applyNotch();
    QCOMPARE(f.windows.configs.last().startNotice, QString());
    // The count drops from 3 to 1 while disabled. That build opens no window, so the total stays
    // at 5 + 3 = 8.
    f.screens.change(1);
    m.setIsEnabled(false);
    m.applyNotch();
    QCOMPARE(f.windows.configs.size(), 8);
    // Counted while disabled too: switching on again is no screen change.
    m.setIsEnabled(true);
    m.applyNotch();
    // One screen, one more window. Its empty notice shows that the drop to 1 was already taken
    // note of while disabled.
    QCOMPARE(f.windows.configs.size(), 9);
    QCOMPARE(f.windows.configs.last().startNotice, QString());
    f.screens.change(2);
    m.applyNotch();
    QCOMPARE(f.windows.configs.last().startNotice, QStringLiteral("Monitor connected"));
    f.screens.change(1);
    m.applyNotch();
    QCOMPARE(f.windows.configs.last().startNotice, QStringLiteral("Monitor disconnected"));
}

void TestNotchManager::rawWidgetSetterIgnoresUnknownText()
{
    Fixture f;
    NotchManager &m = *f.manager;
    QSignalSpy changed(&m, &NotchManager::centerWidgetChanged);
    // Unknown text is ignored here, unlike text read from the store, which turns into the zone's
    // fallback. The name differs from a valid one just by its capital, and the empty text is no
    // name either.
    m.setProperty("centerWidget", QStringLiteral("Clock"));
    m.setProperty("centerWidget", QStringLiteral(""));
    QCOMPARE(m.centerWidget(), W::Weather);
    QCOMPARE(changed.count(), 0);
    m.setProperty("centerWidget", QStringLiteral("clock"));
    QCOMPARE(m.centerWidget(), W::Clock);
    QCOMPARE(f.store.string(QStringLiteral("centerWidget")), QStringLiteral("clock"));
}

void TestNotchManager::followsAnotherManagersChanges()
{
    // Two managers over one store: the panel's and the Preferences process's.
    Fixture f(threeProfiles(0));
    NotchManager &panel = *f.manager;
    QCOMPARE(f.rebuildsAfterTurn(), 0);
    // With no screens the second manager has no windows to open. The fixture's spy listens to the
    // panel alone, so rebuilds of the other one are not counted.
    FakeWindows noWindows;
    FakeScreens noScreens{0};
    NotchManager preferences(f.store, NotchServices{}, noWindows, noScreens);
    const QStringList allKeys{QStringLiteral("isEnabled"),
                              QStringLiteral("notchWidth"),
                              QStringLiteral("notchHeight"),
                              QStringLiteral("cornerRadius"),
                              QStringLiteral("expandedTopPadding"),
                              QStringLiteral("farLeftZoneWidth"),
                              QStringLiteral("leftZoneWidth"),
                              QStringLiteral("centerZoneWidth"),
                              QStringLiteral("rightZoneWidth"),
                              QStringLiteral("farRightZoneWidth"),
                              QStringLiteral("farLeftWidget"),
                              QStringLiteral("leftWidget"),
                              QStringLiteral("centerWidget"),
                              QStringLiteral("rightWidget"),
                              QStringLiteral("farRightWidget"),
                              kProfiles,
                              kIndex};

    // These calls change the shared store, but the panel holds its own values until it is told to
    // follow.
    preferences.applyProfile(1);
    preferences.setNotchWidth(240);
    preferences.setCenterZoneWidth(2.0);
    preferences.saveCurrentAsProfile(QStringLiteral("D"));
    // The spies start after those edits, so they record what followStore() sends.
    QSignalSpy width(&panel, &NotchManager::notchWidthChanged);
    QSignalSpy height(&panel, &NotchManager::notchHeightChanged);
    QSignalSpy farLeft(&panel, &NotchManager::farLeftWidgetChanged);
    QSignalSpy center(&panel, &NotchManager::centerWidgetChanged);
    QSignalSpy list(&panel, &NotchManager::profilesChanged);
    QSignalSpy index(&panel, &NotchManager::activeProfileIndexChanged);
    panel.followStore(allKeys);
    QCOMPARE(panel.notchWidth(), 240.0);
    QCOMPARE(panel.centerZoneWidth(), 2.0);
    QCOMPARE(widgetsOf(panel), widgetsOf(preferences));
    QCOMPARE(panel.profiles(), preferences.profiles());
    // Saving "D" appended it after A, B and C and made it active, hence 3.
    QCOMPARE(panel.activeProfileIndex(), 3);
    // What changed notifies once; what did not, not at all.
    QCOMPARE(width.count(), 1);
    QCOMPARE(height.count(), 0);
    // The panel started from the fallbacks, as a stored list prevents seeding: far left goes from
    // none to quote, while the center is none in both and stays silent.
    QCOMPARE(farLeft.count(), 1);
    QCOMPARE(center.count(), 0);
    QCOMPARE(list.count(), 1);
    QCOMPARE(index.count(), 1);
    // Several settings changed, yet following them schedules one rebuild, as a run of setter calls
    // does.
    QCOMPARE(f.rebuildsAfterTurn(), 1);
    QCOMPARE(f.windows.configs.last().notchWidth, 240.0);
    // Following the same again changes nothing and builds nothing.
    panel.followStore(allKeys);
    QCOMPARE(width.count(), 1);
    // Still 1: unlike a setter given an equal value, following compares first and then does
    // nothing.
    QCOMPARE(f.rebuildsAfterTurn(), 1);

    // A list that cannot be read, or none, leaves the profiles in use;
    // a removed size goes back to its default.
    const QList<NotchProfile> profiles = panel.profiles();
    // These bytes have the right type but do not decode. Following keeps the profiles in use and
    // does not seed, unlike construction with the same store.
    f.store.setData(kProfiles, "not a list");
    panel.followStore({kProfiles});
    QCOMPARE(panel.profiles(), profiles);
    f.store.remove(kProfiles);
    f.store.remove(QStringLiteral("notchWidth"));
    panel.followStore({kProfiles, QStringLiteral("notchWidth")});
    QCOMPARE(panel.profiles(), profiles);
    QCOMPARE(panel.notchWidth(), 200.0);
    // The one added rebuild comes from the width going back from 240 to 200; losing the list adds
    // none.
    QCOMPARE(f.rebuildsAfterTurn(), 2);
    // Following writes nothing back.
    QVERIFY(!f.store.contains(kProfiles));
    QVERIFY(!f.store.contains(QStringLiteral("notchWidth")));
}

QTEST_GUILESS_MAIN(TestNotchManager)
#include "tst_notchmanager.moc"
