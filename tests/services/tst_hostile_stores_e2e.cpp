// The real binary with a settings FIFO and a calendar that takes long to
// expand: it starts, and quits within 2 s of SIGTERM.
#include "BrimletProcess.h"
#include "IcsFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace IcsFixtures;

namespace {

// Ends Brimlet with SIGTERM; the milliseconds it took, or -1 past 5 s.
qint64 terminate(BrimletProcess &brimlet)
{
    QElapsedTimer timer;
    timer.start();
    brimlet.process().terminate();
    if (!brimlet.process().waitForFinished(5000))
        return -1;
    return timer.elapsed();
}

} // namespace

class TestHostileStoresE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsFifoDoesNotHoldStartOrQuit()
    {
        BrimletProcess brimlet;
        const QString settings = brimlet.homePath() + QStringLiteral("/config/brimlet/settings.json");
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
        QVERIFY(brimlet.start());
        QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
        QVERIFY2(brimlet.log().contains(QByteArray("kept as " + QFile::encodeName(settings) + ".corrupt")),
                 brimlet.log().constData());
        const qint64 took = terminate(brimlet);
        QVERIFY2(took >= 0 && took < 2000, qPrintable(QString::number(took)));
        // The FIFO is kept aside as it was; the settings are a file again.
        struct stat st {
        };
        QCOMPARE(::lstat(QFile::encodeName(settings + QStringLiteral(".corrupt")).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(::lstat(QFile::encodeName(settings).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
    }

    void busyCalendarDoesNotHoldQuit()
    {
        BrimletProcess brimlet;
        // Every event walked from 1900: minutes of work for the worker.
        QByteArray body;
        for (int i = 0; i < 4000; ++i)
            body += "BEGIN:VEVENT\nUID:slow" + QByteArray::number(i)
                + "\nDTSTART:19000101T100000Z\nRRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR,SA,SU;COUNT=2000000000\n"
                  "END:VEVENT\n";
        QVERIFY(
            writeFile(brimlet.homePath() + QStringLiteral("/data/brimlet/calendars/work/slow.ics"), calendar(body)));
        QVERIFY(brimlet.start());
        QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
        // The worker is well into the file (its budget is 2 s).
        QTest::qWait(500);
        QVERIFY(brimlet.isRunning());
        const qint64 took = terminate(brimlet);
        QVERIFY2(took >= 0 && took < 2000,
                 qPrintable(QString::number(took) + QLatin1Char('\n') + QString::fromUtf8(brimlet.log())));
    }
};

QTEST_GUILESS_MAIN(TestHostileStoresE2E)
#include "tst_hostile_stores_e2e.moc"
