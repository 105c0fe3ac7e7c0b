/*
 * Checks category names and default levels in this process, and the printed form of a line by
 * running the same binary again as a child. BRIMLET_LOG_CHILD makes main log two lines and return
 * before any test starts, so the child does not start a child of its own.
 */
#include "Log.h"

#include <QProcess>
#include <QTest>

// Debug lines stay off by default; info lines show with category and level.
class TestLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultSeverityIsInfo();
    void outsideTextIsNotAFormat();
};

void TestLog::defaultSeverityIsInfo()
{
    QVERIFY(lcAppDelegate().isInfoEnabled());
    QCOMPARE(lcWindowController().categoryName(), "brimlet.WindowController");
    QCOMPARE(lcNowPlaying().categoryName(), "brimlet.MediaRemote");
    QCOMPARE(lcUpdater().categoryName(), "brimlet.Updater");
    // Rules from the environment may switch debug lines on, so the default is checked only without
    // them.
    if (qEnvironmentVariable("QT_LOGGING_RULES").isEmpty())
        QVERIFY(!lcAppDelegate().isDebugEnabled());
}

void TestLog::outsideTextIsNotAFormat()
{
    // Run ourselves as a child that logs outside Qt Test's handler.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIMLET_LOG_CHILD"), QStringLiteral("1"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath());
    QVERIFY(child.waitForFinished(10000));
    const QByteArray err = child.readAllStandardError();
    // The percent sequences must come out as they went in, not be taken as a format.
    QVERIFY2(err.contains("brimlet.AppDelegate info: %s %n %@"), err.constData());
    QVERIFY(!err.contains("hidden"));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BRIMLET_LOG_CHILD")) {
        Log::installMessagePattern();
        const QString outside = QStringLiteral("%s %n %@");
        qCInfo(lcAppDelegate).noquote() << outside;
        qCDebug(lcAppDelegate) << "hidden";
        return 0;
    }
    TestLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_log.moc"
