/*
 * Checks what a SettingsWatcher reports when a settings file is changed by someone other than the
 * store it watches. Two SettingsStore objects on one path in a temporary folder stand for two
 * processes: the watched one, and a peer that writes behind its back. A QSignalSpy collects the
 * changed signal, whose first argument lists the changed keys, and its wait() runs the event loop
 * in which file notices and timers are delivered. Silence is tested by letting a full kQuietMs
 * pass without a signal.
 */
#include "SettingsStore.h"
#include "SettingsWatcher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestSettingsWatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void peerChangeSignalsOnceWithItsKeys();
    void ownWritesSignalNothing();
    void peerChangeTakenInByASetIsStillNamed();
    void burstOfPeerWritesSignalsOnce();
    void corruptPeerFileSignalsNothingAndLosesNothing();
    void missingFolderIsMadeAndFollowed();
    void inMemoryStoreNeverSignals();
};

namespace {

// Long enough for the settle timer and the reload after it.
constexpr int kQuietMs = SettingsWatcher::kSettleMs * 3;

// Looks for active timers among the watcher's child objects, nested ones included. One still
// running after a quiet spell would mean that the watcher has not settled or is polling. A watcher
// without timer children passes too.
bool noTimerRuns(const SettingsWatcher &watcher)
{
    const auto timers = watcher.findChildren<QTimer *>();
    return std::none_of(timers.begin(), timers.end(), [](const QTimer *t) { return t->isActive(); });
}

} // namespace

void TestSettingsWatcher::peerChangeSignalsOnceWithItsKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.json"_s);
    SettingsStore ours(path);
    // Stored before the watcher exists, so this key must not turn up in the first signal.
    ours.setInteger(u"kept"_s, 1);
    SettingsWatcher watcher(ours);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);

    SettingsStore peer(path);
    peer.setString(u"activeProfile"_s, u"Work"_s);
    QVERIFY(spy.wait());
    // takeFirst() also empties the spy, so the signal for the removal below is again the first one
    // in it.
    QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{u"activeProfile"_s});
    QCOMPARE(ours.string(u"activeProfile"_s), u"Work"_s);
    QCOMPARE(ours.integer(u"kept"_s), 1);
    QVERIFY(!spy.wait(kQuietMs));
    QVERIFY(noTimerRuns(watcher));

    peer.remove(u"kept"_s);
    QVERIFY(spy.wait());
    QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{u"kept"_s});
    QVERIFY(!ours.contains(u"kept"_s));
}

void TestSettingsWatcher::ownWritesSignalNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.json"_s);
    SettingsStore ours(path);
    SettingsWatcher watcher(ours);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    // The file may change with each of these calls, but the store already holds the result, so
    // there is nothing to report.
    ours.setBool(u"isEnabled"_s, false);
    ours.setDouble(u"notchWidth"_s, 220);
    ours.remove(u"isEnabled"_s);
    QVERIFY(!spy.wait(kQuietMs));
    QVERIFY(noTimerRuns(watcher));
}

void TestSettingsWatcher::peerChangeTakenInByASetIsStillNamed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.json"_s);
    SettingsStore ours(path);
    SettingsWatcher watcher(ours);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    SettingsStore peer(path);
    // The peer writes, and this store writes before its watcher settles:
    // the set takes the peer's key in, and the file is then as it left it.
    peer.setBool(u"isEnabled"_s, false);
    // The test does not return to the event loop between the two writes, so isEnabled is still
    // unreported when this set runs.
    ours.setString(u"note"_s, u"milk"_s);
    QVERIFY(spy.wait());
    QCOMPARE(spy.takeFirst().at(0).toStringList(), QStringList{u"isEnabled"_s});
    QVERIFY(!spy.wait(kQuietMs));
    // The peer lacks only note. If the set had written the file without the peer's isEnabled, the
    // two stores would differ in that key as well.
    QCOMPARE(peer.reload(), QStringList{u"note"_s});
}

void TestSettingsWatcher::burstOfPeerWritesSignalsOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.json"_s);
    SettingsStore ours(path);
    SettingsWatcher watcher(ours);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    SettingsStore peer(path);
    // Like "Reset" of the zone widths in another process: five writes in a
    // row, events handled between them.
    const QStringList zones{u"farLeftZoneWidth"_s, u"leftZoneWidth"_s, u"centerZoneWidth"_s, u"rightZoneWidth"_s,
                            u"farRightZoneWidth"_s};
    for (const QString &zone : zones) {
        peer.setDouble(zone, 1.0);
        // Gives the watcher a chance to notice each write separately, so that a single signal
        // shows the writes were gathered.
        QCoreApplication::processEvents();
    }
    QVERIFY(spy.wait());
    QVERIFY(!spy.wait(kQuietMs));
    // Counts the whole run: a signal sent early, inside the loop, would make this 2.
    QCOMPARE(spy.size(), 1);
    QStringList sorted = zones;
    // The keys are expected in sorted order, not in the order written: centerZoneWidth comes
    // first, although farLeftZoneWidth was set first.
    sorted.sort();
    QCOMPARE(spy.at(0).at(0).toStringList(), sorted);
}

void TestSettingsWatcher::corruptPeerFileSignalsNothingAndLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings.json"_s);
    SettingsStore ours(path);
    ours.setString(u"notes"_s, u"keep me"_s);
    SettingsWatcher watcher(ours);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    {
        // QSaveFile writes to a temporary file and renames it over the path on commit, so the
        // watched file is replaced in one step by JSON that breaks off after "values".
        QSaveFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"version\":1,\"values\":");
        QVERIFY(f.commit());
    }
    QVERIFY(!spy.wait(kQuietMs));
    QCOMPARE(ours.string(u"notes"_s), u"keep me"_s);

    // The next write keeps the broken file aside and writes every value.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"keeping the values in memory; kept as .*\\.corrupt$"_s));
    ours.setInteger(u"n"_s, 1);
    QVERIFY(!spy.wait(kQuietMs));
    // A new store has to read the file, so this checks what is on disk and not what ours still
    // holds in memory.
    const SettingsStore fresh(path);
    QCOMPARE(fresh.string(u"notes"_s), u"keep me"_s);
    QCOMPARE(fresh.integer(u"n"_s), 1);
    QFile kept(path + u".corrupt"_s);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{\"version\":1,\"values\":"));
}

void TestSettingsWatcher::missingFolderIsMadeAndFollowed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"config/brimlet/settings.json"_s);
    SettingsStore ours(path);
    SettingsWatcher watcher(ours);
    // Checked before any value is set, so the folder must come from constructing the store and the
    // watcher, not from a save.
    QVERIFY(QFileInfo(dir.filePath(u"config/brimlet"_s)).isDir());
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    // This peer is a temporary that is gone after the statement; ours can learn of the value only
    // through the file.
    SettingsStore(path).setBool(u"isEnabled"_s, true);
    QVERIFY(spy.wait());
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{u"isEnabled"_s});
}

void TestSettingsWatcher::inMemoryStoreNeverSignals()
{
    // Built without a path, so there is no file to follow and reload() has no changes to name.
    SettingsStore memory;
    SettingsWatcher watcher(memory);
    QSignalSpy spy(&watcher, &SettingsWatcher::changed);
    memory.setInteger(u"n"_s, 1);
    QVERIFY(!spy.wait(kQuietMs));
    QVERIFY(memory.reload().isEmpty());
    QVERIFY(noTimerRuns(watcher));
}

QTEST_GUILESS_MAIN(TestSettingsWatcher)
#include "tst_settingswatcher.moc"
