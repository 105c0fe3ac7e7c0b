// Quitting in time with drop actions in flight: the real binary gets a file
// dragged onto a tile with xdotool, and then SIGTERM (or SIGKILL) while the
// action runs. It must be gone within 2 s, with no child left running, no
// hidden temporary left beside the files and the moved file still in place.
#include "BrimletProcess.h"
#include "DropConfig.h"
#include "SettingsStore.h"
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

namespace {
// One 1920 x 1080 monitor: the expanded panel spans x 560..1360, and its
// three tiles (Move, Zip, Convert) centre at 698, 960 and 1222.
constexpr int kMoveX = 698;
constexpr int kZipX = 960;
constexpr int kConvertX = 1222;

QByteArray xdotool(const VirtualDisplay &display, const QStringList &args)
{
    return display.run(QStringLiteral("xdotool"), args);
}

void moveBy(const VirtualDisplay &display, int dx, int dy, int steps)
{
    display.moveBy(dx, dy, steps);
}

// Drags `file` from a drag source window onto the tile at screen x `tileX`.
bool dropOnTile(const VirtualDisplay &display, BrimletProcess &app, QProcess &source, const QString &file, int tileX)
{
    source.setProcessEnvironment(display.environment());
    source.start(QStringLiteral(BRIMLET_DRAG_SOURCE), {QStringLiteral("100"), QStringLiteral("400"), file});
    QByteArray out;
    QDeadlineTimer ready(20000);
    while (!out.contains("ready") && !ready.hasExpired() && source.state() != QProcess::NotRunning) {
        source.waitForReadyRead(100);
        out += source.readAllStandardOutput();
    }
    if (!out.contains("ready"))
        return false;
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("500")});
    xdotool(display, {QStringLiteral("mousedown"), QStringLiteral("1")});
    QDeadlineTimer noticed(20000);
    while (!app.log().contains("global file drag detected") && !noticed.hasExpired()) {
        moveBy(display, 3, -3, 2);
        QTest::qWait(50);
    }
    static const QRegularExpression xy(QStringLiteral("x:(\\d+) y:(\\d+)"));
    const auto m = xy.match(QString::fromUtf8(xdotool(display, {QStringLiteral("getmouselocation")})));
    if (!m.hasMatch())
        return false;
    moveBy(display, tileX - m.captured(1).toInt(), 60 - m.captured(2).toInt(), 40);
    if (!app.waitForLog("drag entered: 1 file(s)", 20000))
        return false;
    moveBy(display, 2, 0, 2);
    QTest::qWait(200);
    xdotool(display, {QStringLiteral("mouseup"), QStringLiteral("1")});
    return true;
}

// The pids of the processes whose parent is `parent`.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold spaces, so from the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.append(pid.toLongLong());
    }
    return children;
}

// True while `pid` runs (a zombie has ended).
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

QStringList hiddenEntries(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}
} // namespace

class TestQuitE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quitsInTimeWithAnActionInFlight_data();
    void quitsInTimeWithAnActionInFlight();
};

void TestQuitE2E::quitsInTimeWithAnActionInFlight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM during a long zip") << QStringLiteral("zip") << int(SIGTERM);
    QTest::newRow("SIGKILL during a long zip") << QStringLiteral("zip") << int(SIGKILL);
    QTest::newRow("SIGTERM after a convert of a FIFO") << QStringLiteral("fifo") << int(SIGTERM);
    QTest::newRow("SIGTERM during a move across file systems") << QStringLiteral("move") << int(SIGTERM);
}

void TestQuitE2E::quitsInTimeWithAnActionInFlight()
{
    QFETCH(QString, kind);
    QFETCH(int, signal);
    const bool zip = kind == QLatin1String("zip");
    const bool move = kind == QLatin1String("move");

    VirtualDisplay display(VirtualDisplay::Kind::XorgDummy);
    QVERIFY(display.isRunning() && display.setMonitor(0, 1920, 1080, 0, 0));
    QTemporaryDir dir;
    // In memory, another file system than the file's.
    QTemporaryDir moveFolder(QStringLiteral("/dev/shm/brimlet-moved-XXXXXX"));
    QVERIFY(moveFolder.isValid());
    QString file;
    if (zip || move) {
        // Sparse: tens of gigabytes to compress or copy, nothing on the disk.
        file = dir.filePath(QStringLiteral("big.bin"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(40) << 30));
    } else {
        file = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    }

    BrimletProcess app(display.environment());
    {
        SettingsStore store(app.homePath() + QStringLiteral("/config/brimlet/settings.json"));
        store.setBool(QStringLiteral("hasPromptedLoginItem"), true);
        store.setBool(QStringLiteral("hasRequestedPermissions"), true);
        DropConfig config = DropConfigCodec::defaults(app.homePath());
        config.enabledActions = {DropActionID::Move, DropActionID::Zip, DropActionID::ImageConvert};
        config.moveFolder = moveFolder.path();
        store.setData(DropConfigCodec::kConfigKey, DropConfigCodec::encode(config));
    }
    xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("500")});
    QVERIFY(app.start());
    QVERIFY2(app.waitForLog("NotchWindowController created for screen", 20000), app.log().constData());

    QProcess source;
    QVERIFY2(dropOnTile(display, app, source, file, zip ? kZipX : move ? kMoveX : kConvertX), app.log().constData());
    qint64 child = 0;
    if (zip) {
        QVERIFY2(app.waitForLog("executing action: zip on 1 file(s)", 20000), app.log().constData());
        QDeadlineTimer started(10000);
        while (child == 0 && !started.hasExpired()) {
            const QList<qint64> children = childrenOf(app.pid());
            child = children.isEmpty() ? 0 : children.first();
            QTest::qWait(20);
        }
        QVERIFY2(child != 0, "no zip started");
        QCOMPARE(hiddenEntries(dir.path()).size(), 1); // the zip's own folder
    } else if (move) {
        QTRY_COMPARE_WITH_TIMEOUT(hiddenEntries(moveFolder.path()).size(), 1, 20000);
    } else {
        QVERIFY2(app.waitForLog("imageConvert → Convert failed: photo.png: not a regular file", 20000),
                 app.log().constData());
    }

    // A failed check must not leave a zip compressing 40 GiB behind.
    const auto stopChild = qScopeGuard([&child] {
        if (child && isRunning(child))
            ::kill(pid_t(child), SIGKILL);
    });

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(app.pid()), signal);
    QVERIFY2(app.process().waitForFinished(2000), app.log().constData());
    QVERIFY2(sinceSignal.elapsed() < 2000, qPrintable(QString::number(sinceSignal.elapsed())));
    if (signal == SIGTERM) {
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        const QByteArray log = app.log();
        QVERIFY2(!log.contains("Sanitizer") && !log.contains("runtime error"), log.constData());
    }
    if (child) {
        // Tied to Brimlet's life even when Brimlet had no say.
        QDeadlineTimer gone(2000);
        while (isRunning(child) && !gone.hasExpired())
            QTest::qWait(20);
        QVERIFY2(!isRunning(child), "zip still running");
    }
    if (signal == SIGTERM) {
        QCOMPARE(hiddenEntries(dir.path()), QStringList{});
        QCOMPARE(hiddenEntries(moveFolder.path()), QStringList{});
    }
    if (move)
        QCOMPARE(QFileInfo(file).size(), qint64(40) << 30);
    source.kill();
    source.waitForFinished(3000);
}

QTEST_MAIN(TestQuitE2E)
#include "tst_quit_e2e.moc"
