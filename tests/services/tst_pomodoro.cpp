/*
 * Exercises PomodoroService as a state machine of work, short break and long break, driven mostly
 * by calling tick() and advance() directly so that no real time passes. A service reads its four
 * settings from the SettingsStore when it is built, so tests put the record there first. Setters
 * write it back, and advance() posts a notice through the notifier, which may be null.
 * FakeNotifier collects those notices in memory; the last test sends them over a private D-Bus
 * instead. Only one test lets the timer itself run.
 */
#include "DBusNotifier.h"
#include "DbusMockCalls.h"
#include "FakeNotifier.h"
#include "Notifier.h"
#include "PomodoroService.h"
#include "PrivateBus.h"
#include "SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {
const QString kKey = QStringLiteral("pomodoro_settings_v1");

using Notice = FakeNotifier::Notice;

// Takes the settings in the order work, short break, long break, sessions. It uses the service's
// own encoder, so comparisons with the store can be exact to the byte.
QByteArray record(int work, int shortBreak, int longBreak, int sessions)
{
    return PomodoroService::Settings{work, shortBreak, longBreak, sessions}.encode();
}
} // namespace

class TestPomodoro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void freshService();
    void settingsDecoding_data();
    void settingsDecoding();
    void loadingAndRoundTrip();
    void settingsFileRoundTrip();
    void corruptRecordKeepsDefaultsAndBytes();

    void tickCountsDownThenAdvances();
    void cycleWithNotifications();
    void longBreakEveryPhaseWithOneOrLess_data();
    void longBreakEveryPhaseWithOneOrLess();
    void skipping();
    void changeHandlers();
    void timerRunsPausesResumes();
    void zeroLengthEndsOnFirstTick();
    void timeStrings_data();
    void timeStrings();
    void colours();

    void notificationReachesServer();
};

void TestPomodoro::freshService()
{
    SettingsStore store;
    PomodoroService p(store, nullptr);
    QCOMPARE(p.phase(), PomodoroPhase::work);
    QCOMPARE(p.secondsRemaining(), 1500);
    QCOMPARE(p.isRunning(), false);
    QCOMPARE(p.sessionsCompleted(), 0);
    QCOMPARE(p.workMinutes(), 25);
    QCOMPARE(p.shortBreakMinutes(), 5);
    QCOMPARE(p.longBreakMinutes(), 15);
    QCOMPARE(p.sessionsBeforeLongBreak(), 4);
    QCOMPARE(p.timeString(), QStringLiteral("25:00"));
    QCOMPARE(p.duration(), 1500);
    QCOMPARE(p.settingsKey, kKey);
    QVERIFY(!store.contains(kKey)); // nothing loaded, nothing written
    QCOMPARE(phaseName(PomodoroPhase::work), QStringLiteral("work"));
    QCOMPARE(phaseName(PomodoroPhase::shortBreak), QStringLiteral("shortBreak"));
    QCOMPARE(phaseName(PomodoroPhase::longBreak), QStringLiteral("longBreak"));
}

// Rows marked valid must all carry 50, 10, 30 and 2, because settingsDecoding compares every
// accepted record with those same numbers.
void TestPomodoro::settingsDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("all four") << QByteArray(
        R"({"workMinutes":50,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                              << true;
    QTest::newRow("any order, extra members") << QByteArray(
        R"({"x":"y","sessionsBeforeLongBreak":2,"longBreakMinutes":30,"shortBreakMinutes":10,"workMinutes":50})")
                                              << true;
    // JSON has one number type, so 50.0 is as good as 50; the fraction row below shows that 25.5
    // is refused and not rounded.
    QTest::newRow("integral double") << QByteArray(
        R"({"workMinutes":50.0,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                                     << true;
    QTest::newRow("no sessionsBeforeLongBreak")
        << QByteArray(R"({"workMinutes":50,"shortBreakMinutes":10,"longBreakMinutes":30})") << false;
    QTest::newRow("fraction") << QByteArray(
        R"({"workMinutes":25.5,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                              << false;
    QTest::newRow("text") << QByteArray(
        R"({"workMinutes":"25","shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                          << false;
    QTest::newRow("boolean") << QByteArray(
        R"({"workMinutes":true,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                             << false;
    QTest::newRow("null") << QByteArray(
        R"({"workMinutes":null,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                          << false;
    // 40000000 minutes fits an int, but 40000000 * 60 = 2400000000 seconds exceeds 2147483647, so
    // the limit has to be checked on the product.
    QTest::newRow("seconds overflow an int") << QByteArray(
        R"({"workMinutes":40000000,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                                             << false;
    // Too large for any integer type, so the range must be tested while the value is still a
    // double.
    QTest::newRow("huge") << QByteArray(
        R"({"workMinutes":1e300,"shortBreakMinutes":10,"longBreakMinutes":30,"sessionsBeforeLongBreak":2})")
                          << false;
    QTest::newRow("array") << QByteArray("[25,5,15,4]") << false;
    QTest::newRow("not json") << QByteArray("workMinutes=25") << false;
}

void TestPomodoro::settingsDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    const auto s = PomodoroService::Settings::decode(bytes);
    // An invalid record gives an empty optional; there is no partial result with defaults filled
    // in for the bad members.
    QCOMPARE(s.has_value(), valid);
    if (valid)
        QCOMPARE(*s, (PomodoroService::Settings{50, 10, 30, 2}));
}

void TestPomodoro::loadingAndRoundTrip()
{
    SettingsStore store;
    // Negative and zero values pass decoding, unlike wrong types. The unknown member x is there to
    // show that it is dropped when the record is written back.
    store.setData(
        kKey, R"({"x":1,"workMinutes":50,"shortBreakMinutes":10,"longBreakMinutes":-3,"sessionsBeforeLongBreak":0})");
    PomodoroService p(store, nullptr);
    QCOMPARE(p.workMinutes(), 50);
    QCOMPARE(p.shortBreakMinutes(), 10);
    QCOMPARE(p.longBreakMinutes(), -3); // taken as it is
    QCOMPARE(p.sessionsBeforeLongBreak(), 0);
    // The countdown starts from the loaded length, 50 * 60, and not from the default 1500.
    QCOMPARE(p.secondsRemaining(), 3000);
    // Written back as the record of the four settings.
    QCOMPARE(store.data(kKey), std::optional<QByteArray>(record(50, 10, -3, 0)));
    // No setter has been called, so building the service was enough to rewrite the record, and
    // what it wrote decodes to the same settings.
    QCOMPARE(PomodoroService::Settings::decode(*store.data(kKey)), (PomodoroService::Settings{50, 10, -3, 0}));
}

void TestPomodoro::settingsFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        // This store must be gone before the path is opened again, so that the second one has to
        // read the file.
        SettingsStore store(path);
        store.setData(kKey, record(40, 8, 20, 3));
    }
    SettingsStore reopened(path);
    PomodoroService p(reopened, nullptr);
    QCOMPARE(p.workMinutes(), 40);
    QCOMPARE(p.secondsRemaining(), 2400);
    QCOMPARE(p.sessionsBeforeLongBreak(), 3);
}

void TestPomodoro::corruptRecordKeepsDefaultsAndBytes()
{
    SettingsStore store;
    // One member is missing, so the three good ones are ignored too: work stays 25 and not 50.
    // Keeping the bytes means a failed load must not trigger the write-back seen after a good one.
    const QByteArray broken = R"({"workMinutes":50,"shortBreakMinutes":10,"longBreakMinutes":30})";
    store.setData(kKey, broken);
    PomodoroService p(store, nullptr);
    QCOMPARE(p.workMinutes(), 25);
    QCOMPARE(p.shortBreakMinutes(), 5);
    QCOMPARE(p.longBreakMinutes(), 15);
    QCOMPARE(p.sessionsBeforeLongBreak(), 4);
    QCOMPARE(p.secondsRemaining(), 1500);
    QCOMPARE(store.data(kKey), std::optional<QByteArray>(broken));

    // A value of another type under the key counts as no data.
    SettingsStore typed;
    // The text itself would decode, so only its being stored as a string and not as bytes makes
    // the service fall back to the defaults.
    typed.setString(kKey, QString::fromLatin1(record(50, 10, 30, 2)));
    PomodoroService q(typed, nullptr);
    QCOMPARE(q.workMinutes(), 25);
}

void TestPomodoro::tickCountsDownThenAdvances()
{
    SettingsStore store;
    FakeNotifier notifier;
    PomodoroService p(store, &notifier);
    p.start();
    int ticks = 0;
    // The loop does not return to the event loop, so only these manual ticks count. The bound of
    // 5000 ends the test with a failure, not a hang, if the phase stays put.
    while (p.phase() == PomodoroPhase::work && ticks < 5000) {
        p.tick();
        ++ticks;
    }
    // 1500, 1499, ..., 0, and the tick after 0 changes the phase.
    QCOMPARE(ticks, 1501);
    QCOMPARE(p.phase(), PomodoroPhase::shortBreak);
    QCOMPARE(p.secondsRemaining(), 300);
    QCOMPARE(p.isRunning(), false); // the new phase waits for the user
    QCOMPARE(p.sessionsCompleted(), 1);
    QCOMPARE(notifier.notices.size(), 1);
}

void TestPomodoro::cycleWithNotifications()
{
    SettingsStore store;
    FakeNotifier notifier;
    PomodoroService p(store, &notifier);
    // Each entry is the phase, session count and seconds after one advance(). Leaving work adds a
    // session and leaving a break does not. The fourth work phase leads to the long break and sets
    // the count back to 0, and the ninth step shows the next cycle beginning again at 1.
    const QList<std::tuple<PomodoroPhase, int, int>> expected = {
        {PomodoroPhase::shortBreak, 1, 300}, {PomodoroPhase::work, 1, 1500},      {PomodoroPhase::shortBreak, 2, 300},
        {PomodoroPhase::work, 2, 1500},      {PomodoroPhase::shortBreak, 3, 300}, {PomodoroPhase::work, 3, 1500},
        {PomodoroPhase::longBreak, 0, 900},  {PomodoroPhase::work, 0, 1500},      {PomodoroPhase::shortBreak, 1, 300},
    };
    for (const auto &[phase, sessions, seconds] : expected) {
        p.advance();
        QCOMPARE(p.phase(), phase);
        QCOMPARE(p.sessionsCompleted(), sessions);
        QCOMPARE(p.secondsRemaining(), seconds);
    }
    // One notice for every advance(), whether work or a break has ended.
    QCOMPARE(notifier.notices.size(), expected.size());
    QCOMPARE(notifier.notices.at(0).title, QStringLiteral("Pomodoro complete!"));
    QCOMPARE(notifier.notices.at(0).body, QStringLiteral("Take a 5-minute break."));
    QCOMPARE(notifier.notices.at(1).title, QStringLiteral("Break over — back to work!"));
    QCOMPARE(notifier.notices.at(1).body, QStringLiteral("Start your 25-minute focus session."));
    // The count is already 0 when this phase begins, so the 4 in the title cannot be the counter
    // after the change.
    QCOMPARE(notifier.notices.at(6).title, QStringLiteral("4 sessions done \u2014 great work!"));
    QCOMPARE(notifier.notices.at(6).body, QStringLiteral("Take a 15-minute long break."));
    // A new identifier every time, a UUID.
    QSet<QString> ids;
    for (const Notice &n : notifier.notices) {
        // fromString gives a null UUID for text it cannot parse, so this checks the form, while
        // the set below checks that no identifier repeats.
        QVERIFY(!QUuid::fromString(n.identifier).isNull());
        ids.insert(n.identifier);
    }
    QCOMPARE(ids.size(), notifier.notices.size());
}

void TestPomodoro::longBreakEveryPhaseWithOneOrLess_data()
{
    QTest::addColumn<int>("sessions");
    QTest::newRow("1") << 1;
    QTest::newRow("0") << 0;
    QTest::newRow("-2") << -2;
}

// After one work phase the count is 1, which already reaches a limit of 1, 0 or -2. Each work
// phase is therefore followed by a long break, and the count is back at 0 every time.
void TestPomodoro::longBreakEveryPhaseWithOneOrLess()
{
    QFETCH(int, sessions);
    SettingsStore store;
    store.setData(kKey, record(25, 5, 15, sessions));
    FakeNotifier notifier;
    PomodoroService p(store, &notifier);
    for (int i = 0; i < 3; ++i) {
        p.advance();
        QCOMPARE(p.phase(), PomodoroPhase::longBreak);
        QCOMPARE(p.sessionsCompleted(), 0);
        p.advance();
        QCOMPARE(p.phase(), PomodoroPhase::work);
    }
    // The title carries the setting as it stands, so the last row expects "-2 sessions done",
    // though one session was finished.
    QCOMPARE(notifier.notices.at(0).title, QStringLiteral("%1 sessions done — great work!").arg(sessions));
}

void TestPomodoro::skipping()
{
    SettingsStore store;
    FakeNotifier notifier;
    PomodoroService p(store, &notifier);
    p.start();
    p.tick();
    // The widget's skip: pause, then advance. A skipped work phase counts.
    p.pause();
    p.advance();
    QCOMPARE(p.phase(), PomodoroPhase::shortBreak);
    QCOMPARE(p.sessionsCompleted(), 1);
    // Starting and pausing the break before skipping it must not affect the count, which rises
    // only when work ends.
    p.start();
    p.pause();
    p.advance();
    QCOMPARE(p.phase(), PomodoroPhase::work);
    QCOMPARE(p.sessionsCompleted(), 1);
    // This third advance() ends work again and enters a short break, so reset() has a phase, a
    // length and a count to undo.
    p.advance();
    p.reset();
    QCOMPARE(p.phase(), PomodoroPhase::work);
    QCOMPARE(p.sessionsCompleted(), 0);
    QCOMPARE(p.secondsRemaining(), 1500);
    QCOMPARE(p.isRunning(), false);
    QCOMPARE(notifier.notices.size(), 3); // reset posts nothing
}

void TestPomodoro::changeHandlers()
{
    SettingsStore store;
    PomodoroService p(store, nullptr);
    // tick() counts down even though start() was not called; running only decides whether the
    // timer calls it.
    p.tick();
    QCOMPARE(p.secondsRemaining(), 1499);
    // Paused in work: a break length leaves the countdown, the work length resets it.
    p.setShortBreakMinutes(7);
    QCOMPARE(p.secondsRemaining(), 1499);
    p.setWorkMinutes(30);
    QCOMPARE(p.secondsRemaining(), 1800);
    // Both setters have saved by now, including the break length that left the countdown alone.
    QCOMPARE(store.data(kKey), std::optional<QByteArray>(record(30, 7, 15, 4)));
    // Running: the countdown goes on with its old length.
    p.start();
    p.tick();
    // The new length is stored at once but waits for the next work phase: 1800 less one tick is
    // 1799, not 600.
    p.setWorkMinutes(10);
    QCOMPARE(p.secondsRemaining(), 1799);
    p.pause();
    // Paused in a short break: its own length applies.
    p.advance();
    QCOMPARE(p.secondsRemaining(), 7 * 60);
    p.setShortBreakMinutes(2);
    QCOMPARE(p.secondsRemaining(), 120);
    // The current phase is a short break, so the long break's length must not touch its 120
    // seconds.
    p.setLongBreakMinutes(20);
    QCOMPARE(p.secondsRemaining(), 120);
    QSignalSpy spy(&p, &PomodoroService::sessionsBeforeLongBreakChanged);
    p.setSessionsBeforeLongBreak(4); // same value still announces and saves
    QCOMPARE(spy.size(), 1);
    // Work is 10 here, which shows that the change made while running was saved although the
    // countdown ignored it.
    QCOMPARE(store.data(kKey), std::optional<QByteArray>(record(10, 2, 20, 4)));
}

void TestPomodoro::timerRunsPausesResumes()
{
    SettingsStore store;
    store.setData(kKey, record(1, 1, 1, 4));
    // The last argument speeds up the ticks, so a one-minute phase with its 60 counted seconds
    // runs out well within the timeouts below.
    PomodoroService p(store, nullptr, 5);
    QSignalSpy running(&p, &PomodoroService::isRunningChanged);
    p.start();
    p.start(); // no second timer, no second announcement
    QCOMPARE(running.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(p.secondsRemaining() <= 55, 2000);
    p.pause();
    const int left = p.secondsRemaining();
    // qWait runs the event loop, so a timer still alive after pause() would get its chance to tick
    // here.
    QTest::qWait(50);
    QCOMPARE(p.secondsRemaining(), left);
    QVERIFY(!p.isRunning());
    p.start();
    QTRY_VERIFY_WITH_TIMEOUT(p.secondsRemaining() < left, 2000);
    // A resumed countdown goes on from where it stopped. The margin of 30 allows for ticks that
    // pass between the polls of the line above.
    QVERIFY(p.secondsRemaining() > left - 30);
    // Runs out on its own and stops in the next phase.
    QTRY_COMPARE_WITH_TIMEOUT(p.phase(), PomodoroPhase::shortBreak, 5000);
    QCOMPARE(p.isRunning(), false);
    QCOMPARE(p.secondsRemaining(), 60);
}

void TestPomodoro::zeroLengthEndsOnFirstTick()
{
    SettingsStore store;
    // With no minutes the countdown starts at 0, the value whose next tick changes the phase, so
    // there is no wait and no wrap below zero.
    store.setData(kKey, record(0, 5, 15, 4));
    PomodoroService p(store, nullptr);
    QCOMPARE(p.secondsRemaining(), 0);
    p.start();
    p.tick();
    QCOMPARE(p.phase(), PomodoroPhase::shortBreak);
    // A negative length too, and its text shows no minus signs.
    store.setData(kKey, record(-2, 5, 15, 4));
    // Settings are read when a service is built, so the changed record needs a second one; p keeps
    // what it loaded.
    PomodoroService n(store, nullptr);
    // -2 * 60: the negative length is kept in the countdown, and only the text shows it as zero.
    QCOMPARE(n.secondsRemaining(), -120);
    QCOMPARE(n.timeString(), QStringLiteral("00:00"));
    n.tick();
    QCOMPARE(n.phase(), PomodoroPhase::shortBreak);
}

void TestPomodoro::timeStrings_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("1500") << 1500 << QStringLiteral("25:00");
    QTest::newRow("59") << 59 << QStringLiteral("00:59");
    QTest::newRow("61") << 61 << QStringLiteral("01:01");
    QTest::newRow("0") << 0 << QStringLiteral("00:00");
    // 6000 / 60 = 100 minutes: the minutes are padded to two digits but not cut to them, and there
    // is no hours field.
    QTest::newRow("6000") << 6000 << QStringLiteral("100:00");
    QTest::newRow("-100") << -100 << QStringLiteral("00:00");
}

void TestPomodoro::timeStrings()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(PomodoroService::timeString(seconds), text);
}

void TestPomodoro::colours()
{
    const QColor work = PomodoroService::phaseColor(PomodoroPhase::work);
    QCOMPARE(work.redF(), 1.0f);
    // QColor keeps its components as integers, so 0.38 does not come back exactly and needs a
    // tolerance, whereas 1.0 is exact.
    QVERIFY(qAbs(work.greenF() - 0.38f) < 1e-3f);
    QVERIFY(qAbs(work.blueF() - 0.28f) < 1e-3f);
    QCOMPARE(work.alphaF(), 1.0f);
    const QColor shortBreak = PomodoroService::phaseColor(PomodoroPhase::shortBreak);
    QVERIFY(qAbs(shortBreak.redF() - 0.3f) < 1e-3f && qAbs(shortBreak.greenF() - 0.9f) < 1e-3f
            && qAbs(shortBreak.blueF() - 0.5f) < 1e-3f);
    const QColor longBreak = PomodoroService::phaseColor(PomodoroPhase::longBreak);
    QVERIFY(qAbs(longBreak.redF() - 0.3f) < 1e-3f && qAbs(longBreak.greenF() - 0.7f) < 1e-3f
            && longBreak.blueF() == 1.0f);
    SettingsStore store;
    PomodoroService p(store, nullptr);
    QSignalSpy spy(&p, &PomodoroService::phaseChanged);
    p.advance();
    QCOMPARE(spy.size(), 1);
    // The member without arguments follows the current phase, which advance() has just moved to
    // the short break.
    QCOMPARE(p.phaseColor(), shortBreak);
}

void TestPomodoro::notificationReachesServer()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    const QString name = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    // The mock must own the service name before the notifier sends anything, or the calls would
    // have no one to receive them.
    QVERIFY(bus.startDbusMock(QStringLiteral("notification_daemon"), name, false));
    DBusNotifier notifier(bus.connection());
    SettingsStore store;
    // With two sessions before a long break, three advances give all three kinds of notice: short
    // break, back to work, long break.
    store.setData(kKey, record(50, 10, 30, 2));
    PomodoroService p(store, &notifier);
    p.advance();
    p.advance();
    p.advance();
    // The calls may take a while to reach the mock's log, so the test polls for the third one and
    // then reads the full list once.
    QTRY_COMPARE_WITH_TIMEOUT(dbusMockCalls(bus.connection(), name, path, QStringLiteral("Notify")).size(), 3, 5000);
    const QList<QVariantList> calls = dbusMockCalls(bus.connection(), name, path, QStringLiteral("Notify"));
    QCOMPARE(calls.size(), 3);
    // Notify takes the application name, the id to replace, the icon, the summary and the body in
    // that order, so 3 is the title and 4 the text.
    QCOMPARE(calls.at(0).at(3).toString(), QStringLiteral("Pomodoro complete!"));
    QCOMPARE(calls.at(0).at(4).toString(), QStringLiteral("Take a 10-minute break."));
    QCOMPARE(calls.at(1).at(3).toString(), QStringLiteral("Break over — back to work!"));
    QCOMPARE(calls.at(1).at(4).toString(), QStringLiteral("Start your 50-minute focus session."));
    QCOMPARE(calls.at(2).at(3).toString(), QStringLiteral("2 sessions done — great work!"));
    QCOMPARE(calls.at(2).at(4).toString(), QStringLiteral("Take a 30-minute long break."));
    for (const QVariantList &call : calls)
        QCOMPARE(call.at(1).toUInt(), 0u); // each notice is a new one
}

// A QCoreApplication is enough: timers and D-Bus need an event loop, and QColor works without a
// display.
QTEST_GUILESS_MAIN(TestPomodoro)
#include "tst_pomodoro.moc"
