/*
 * Checks how PreferencesProcess runs a separate program, using small shell scripts in its place.
 * Parsing of the closing report is tested directly, row by row. The process tests call open()
 * repeatedly, wait for finished, then compare the log the script wrote with the frame and section
 * read back from its output. The last two cover a child that ignores SIGTERM and an empty program
 * path.
 */
#include "PreferencesProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A stand-in for brimlet-preferences: a shell script given its body.
QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    // Returns an empty path if the file cannot be written.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    // Closing flushes the body and drops the write handle before the script is run; Linux refuses
    // to execute a file still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestPreferencesProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closedReports_data();
    void closedReports();
    void startsOnceAndComesBackAsClosed();
    void endsAWindowThatWillNotQuit();
    void missingProgram();
};

void TestPreferencesProcess::closedReports_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QString>("section");
    // The four numbers are x, y, width and height, and the rest of the line is the title, spaces
    // included. Positions may be negative, but a zero width is rejected.
    QTest::newRow("plain") << QByteArray("closed 10 20 820 740 General") << true << QRect(10, 20, 820, 740)
                           << QStringLiteral("General");
    QTest::newRow("title with spaces") << QByteArray("closed -5 -7 800 700 Drop Actions") << true
                                       << QRect(-5, -7, 800, 700) << QStringLiteral("Drop Actions");
    QTest::newRow("no size") << QByteArray("closed 10 20 0 740 General") << false << QRect() << QString();
    QTest::newRow("no title") << QByteArray("closed 10 20 820 740 ") << false << QRect() << QString();
    QTest::newRow("short") << QByteArray("closed 10 20 820") << false << QRect() << QString();
    QTest::newRow("not a number") << QByteArray("closed x 20 820 740 General") << false << QRect() << QString();
    QTest::newRow("another word") << QByteArray("opened 10 20 820 740 General") << false << QRect() << QString();
    QTest::newRow("empty") << QByteArray() << false << QRect() << QString();
}

void TestPreferencesProcess::closedReports()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    QRect frame;
    QString section;
    QCOMPARE(PreferencesProcess::parseClosed(line, &frame, &section), ok);
    // A rejected line must leave the frame as the null QRect it started as; for an accepted line
    // this compares the frame with itself.
    QCOMPARE(frame, QRect(ok ? frame : QRect()));
    if (ok) {
        QTEST(frame, "frame");
        QTEST(section, "section");
    }
}

void TestPreferencesProcess::startsOnceAndComesBackAsClosed()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log"));
    // Records its arguments and each command; "show" twice closes it.
    const QString program =
        script(dir, QStringLiteral("prefs"),
               "echo \"start $*\" >> " + log.toUtf8() + "\nn=0\nwhile read cmd; do echo \"$cmd\" >> " + log.toUtf8()
                   + "; n=$((n+1)); [ $n -eq 2 ] && break; done\n"
                     "echo 'noise'\necho 'closed 40 30 900 760 Drop Actions'\n");
    PreferencesProcess prefs(program);
    // The spy exists before open() so that no early signal is missed.
    QSignalSpy finished(&prefs, &PreferencesProcess::finished);
    prefs.open();
    QVERIFY(prefs.isRunning());
    prefs.open();
    prefs.open();
    QVERIFY(finished.wait(5000));
    // The first open() starts the program without arguments, hence the blank after "start"; the
    // other two each send "show". The noise line before the report must be skipped.
    QCOMPARE(contents(log), QByteArray("start \nshow\nshow\n"));
    QCOMPARE(prefs.frame(), QRect(40, 30, 900, 760));
    QCOMPARE(prefs.section(), QStringLiteral("Drop Actions"));

    // The next one opens where that one closed.
    QFile::remove(log);
    prefs.open();
    prefs.open();
    prefs.open();
    QVERIFY(finished.wait(5000));
    QCOMPARE(contents(log), QByteArray("start --section Drop Actions --frame 40,30,900,760\nshow\nshow\n"));
}

void TestPreferencesProcess::endsAWindowThatWillNotQuit()
{
    QTemporaryDir dir;
    // An ignored signal stays ignored across exec, so the sleep itself shrugs off SIGTERM and
    // destruction has to end it another way, well before its 60 seconds.
    const QString program = script(dir, QStringLiteral("stuck"), "trap '' TERM\nexec sleep 60\n");
    auto prefs = std::make_unique<PreferencesProcess>(program);
    prefs->open();
    QTRY_VERIFY(prefs->isRunning());
    QElapsedTimer clock;
    clock.start();
    prefs.reset();
    QVERIFY(clock.elapsed() < 1500);
}

void TestPreferencesProcess::missingProgram()
{
    PreferencesProcess none{QString()};
    // The expected warning must be registered before the call that prints it.
    QTest::ignoreMessage(QtWarningMsg, "Preferences cannot open: brimlet-preferences is not installed");
    none.open();
    QVERIFY(!none.isRunning());
    QVERIFY(PreferencesProcess::find(QStringLiteral("/nonexistent")).isEmpty());
}

QTEST_GUILESS_MAIN(TestPreferencesProcess)
#include "tst_preferencesprocess.moc"
