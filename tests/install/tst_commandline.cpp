// brimlet's own options on a machine with no display and no session bus.
#include "BrimletProcess.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the real brimlet binary once for each row and compares its exit code, standard output and
// standard error.
class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage = QStringLiteral("Usage: brimlet [options]\n");
    // BRIMLET_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    const QString version = QStringLiteral("Brimlet " BRIMLET_VERSION "\n");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << version << QString();
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << version << QString();
    // Qt's own options are left to Qt, not refused.
    QTest::newRow("Qt option first") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                                                    QStringLiteral("--version")}
                                     << 0 << version << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QString()
                                    << QStringLiteral("brimlet: Unknown option 'frobnicate'.\n");
    // The unknown option wins even though --help comes first: exit code 2 and no usage text on
    // standard output.
    QTest::newRow("unknown option beside --help")
        << QStringList{QStringLiteral("--help"), QStringLiteral("--frobnicate")} << 2 << QString()
        << QStringLiteral("brimlet: Unknown option 'frobnicate'.\n");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("file.txt")} << 2 << QString()
                                    << QStringLiteral("brimlet: unexpected argument 'file.txt'\n");
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Nothing to show windows on and no bus: an application object would
    // abort here.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, because an inherited value such as offscreen would let a GUI
    // application start without a display and hide the failure this test is after.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    // Both XDG folders lie inside the temporary home, so the listing at the end also catches
    // anything created there, and the user's own settings stay out of reach.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

    QProcess brimlet;
    brimlet.setProcessEnvironment(env);
    brimlet.start(BrimletProcess::binaryPath(), args);
    // False also when the binary could not be started, not only after ten seconds without an exit.
    QVERIFY(brimlet.waitForFinished(10000));
    const QString stdOut = QString::fromLocal8Bit(brimlet.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(brimlet.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(brimlet.exitStatus(), QProcess::NormalExit);
    QVERIFY2(brimlet.exitCode() == exitCode, qPrintable(stdErr));
    // An empty expectation means that nothing at all may be printed. Otherwise only the beginning
    // must match, so more text, such as the list of options after the usage line, may follow.
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    if (err.isEmpty())
        QCOMPARE(stdErr, QString());
    else
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
    // Only the row with the short -h comes here; its help text must name both long options.
    if (args.contains(QStringLiteral("-h")))
        for (const char *option : {"--help", "--version"})
            QVERIFY2(stdOut.contains(QLatin1String(option)), qPrintable(stdOut));
    // Answered before anything started: no settings, no folders.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The test itself needs no display either: this main creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
