#include "SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>

using Value = SettingsStore::Value;
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedReadsNeverGuess();
    void integerReading_data();
    void integerReading();
    void textReading_data();
    void textReading();
    void valuesSurviveTheFileWithTheirTypes();
    void corruptFileIsKeptAsideAndReplacedOnlyOnSet();
    void unwritableFolderKeepsValuesInMemory();
    void specialFilesAreMovedAsideUnread_data();
    void specialFilesAreMovedAsideUnread();
    void fileThatCannotBeKeptIsNeverReplaced_data();
    void fileThatCannotBeKeptIsNeverReplaced();
    void oneBadValueCostsOnlyItself();
};

void TestSettingsStore::typedReadsNeverGuess()
{
    SettingsStore s;
    s.setString(QStringLiteral("k"), QStringLiteral("true"));
    QVERIFY(!s.boolValue(QStringLiteral("k")));
    QVERIFY(!s.number(QStringLiteral("k")));
    QCOMPARE(s.string(QStringLiteral("k")), QStringLiteral("true"));

    s.setBool(QStringLiteral("b"), true);
    QVERIFY(!s.number(QStringLiteral("b")));
    QVERIFY(!s.string(QStringLiteral("b")));
    QCOMPARE(s.boolValue(QStringLiteral("b")), true);

    // An integer counts as a number; a double is not an integer.
    s.setInteger(QStringLiteral("i"), 3);
    QCOMPARE(s.number(QStringLiteral("i")), 3.0);
    s.setDouble(QStringLiteral("d"), 3.0);
    QVERIFY(!s.integer(QStringLiteral("d")));
    QVERIFY(!s.boolValue(QStringLiteral("absent")));

    s.setData(QStringLiteral("blob"), QByteArray("[1]"));
    QVERIFY(!s.string(QStringLiteral("blob")));
    QCOMPARE(s.data(QStringLiteral("blob")), QByteArray("[1]"));
}

void TestSettingsStore::integerReading_data()
{
    QTest::addColumn<Value>("stored");
    QTest::addColumn<std::optional<qint64>>("expected");
    QTest::newRow("integer") << Value(qint64(7)) << std::optional<qint64>(7);
    QTest::newRow("double truncates") << Value(3.9) << std::optional<qint64>(3);
    QTest::newRow("negative double") << Value(-2.5) << std::optional<qint64>(-2);
    QTest::newRow("nan") << Value(std::numeric_limits<double>::quiet_NaN()) << std::optional<qint64>();
    QTest::newRow("huge") << Value(1e300) << std::optional<qint64>();
    QTest::newRow("true") << Value(true) << std::optional<qint64>(1);
    QTest::newRow("false") << Value(false) << std::optional<qint64>(0);
    QTest::newRow("numeric text") << Value(QStringLiteral(" 12 ")) << std::optional<qint64>(12);
    QTest::newRow("decimal text") << Value(QStringLiteral("2.75")) << std::optional<qint64>(2);
    QTest::newRow("word") << Value(QStringLiteral("two")) << std::optional<qint64>();
    QTest::newRow("empty text") << Value(QString()) << std::optional<qint64>();
    QTest::newRow("data") << Value(QByteArray("7")) << std::optional<qint64>();
}

void TestSettingsStore::integerReading()
{
    QFETCH(Value, stored);
    QFETCH(std::optional<qint64>, expected);
    SettingsStore s;
    s.set(QStringLiteral("k"), stored);
    QCOMPARE(s.integerReading(QStringLiteral("k")), expected);
}

void TestSettingsStore::textReading_data()
{
    QTest::addColumn<Value>("stored");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("string") << Value(QStringLiteral("media")) << std::optional<QString>(QStringLiteral("media"));
    QTest::newRow("integer") << Value(qint64(3)) << std::optional<QString>(QStringLiteral("3"));
    QTest::newRow("double") << Value(0.1) << std::optional<QString>(QStringLiteral("0.1"));
    QTest::newRow("whole double") << Value(4.0) << std::optional<QString>(QStringLiteral("4"));
    QTest::newRow("bool") << Value(true) << std::optional<QString>();
    QTest::newRow("data") << Value(QByteArray("x")) << std::optional<QString>();
}

void TestSettingsStore::textReading()
{
    QFETCH(Value, stored);
    QFETCH(std::optional<QString>, expected);
    SettingsStore s;
    s.set(QStringLiteral("k"), stored);
    QCOMPARE(s.textReading(QStringLiteral("k")), expected);
}

void TestSettingsStore::valuesSurviveTheFileWithTheirTypes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brimlet/settings.json"));
    {
        SettingsStore s(path);
        s.setBool(QStringLiteral("isEnabled"), false);
        s.setInteger(QStringLiteral("big"), 9'007'199'254'740'993LL); // 2^53 + 1
        s.setDouble(QStringLiteral("w"), 3.0);
        s.setDouble(QStringLiteral("inf"), std::numeric_limits<double>::infinity());
        s.setString(QStringLiteral("s"), QStringLiteral("\"quoted\" ünïcode"));
        s.setData(QStringLiteral("d"), QByteArray("\x00\xff{}", 4));
        s.setString(QStringLiteral("gone"), QStringLiteral("x"));
        s.remove(QStringLiteral("gone"));
        QVERIFY(s.lastWriteSucceeded());
    }
    SettingsStore s(path);
    QCOMPARE(s.boolValue(QStringLiteral("isEnabled")), false);
    QCOMPARE(s.integer(QStringLiteral("big")), 9'007'199'254'740'993LL);
    QVERIFY(!s.integer(QStringLiteral("w")));
    QCOMPARE(s.number(QStringLiteral("w")), 3.0);
    QVERIFY(std::isinf(*s.number(QStringLiteral("inf"))));
    QCOMPARE(s.string(QStringLiteral("s")), QStringLiteral("\"quoted\" ünïcode"));
    QCOMPARE(s.data(QStringLiteral("d")), QByteArray("\x00\xff{}", 4));
    QVERIFY(!s.contains(QStringLiteral("gone")));
}

void TestSettingsStore::corruptFileIsKeptAsideAndReplacedOnlyOnSet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("[]"), QByteArray(R"({"version":2,"values":{}})"),
                                  QByteArray(R"({"version":1,"values":[]})")}) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".corrupt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bad);
        }
        SettingsStore s(path);
        QVERIFY(!s.contains(QStringLiteral("a")));
        QFile kept(path + QStringLiteral(".corrupt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bad);
        // Untouched until the first set.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), bad);
        original.close();
        s.setBool(QStringLiteral("a"), true);
        QCOMPARE(SettingsStore(path).boolValue(QStringLiteral("a")), true);
    }
}

void TestSettingsStore::unwritableFolderKeepsValuesInMemory()
{
    QTemporaryDir dir;
    // A file where the folder should be makes every write fail.
    QFile blocker(dir.filePath(QStringLiteral("brimlet")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore s(dir.filePath(QStringLiteral("brimlet/settings.json")));
    s.setInteger(QStringLiteral("n"), 5);
    QVERIFY(!s.lastWriteSucceeded());
    QCOMPARE(s.integer(QStringLiteral("n")), 5);
}

namespace {

// The kind of thing at `path` (without following a link), or 0.
mode_t kindAt(const QString &path)
{
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

// Puts at `path` the thing `kind` names; returns its kind.
mode_t makeSpecial(const QString &kind, const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        ::mkfifo(native.constData(), 0600);
    else if (kind == QLatin1String("zero"))
        QFile::link(QStringLiteral("/dev/zero"), path);
    else if (kind == QLatin1String("dangling"))
        QFile::link(path + QStringLiteral(".nowhere"), path);
    else if (kind == QLatin1String("folder"))
        QDir().mkpath(path + QStringLiteral("/inside"));
    else if (kind == QLatin1String("huge")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(SettingsStore::kMaxFileSize + 1);
    } else if (kind == QLatin1String("corrupt")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("{not json");
    }
    return kindAt(path);
}

} // namespace

// A FIFO, a device or anything else that is not a small regular file is
// never opened for reading past O_NONBLOCK: it is moved aside as it is.
void TestSettingsStore::specialFilesAreMovedAsideUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("over 16 MiB") << QStringLiteral("huge");
}

void TestSettingsStore::specialFilesAreMovedAsideUnread()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const mode_t made = makeSpecial(kind, path);
    QVERIFY(made != 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as .*settings\\.json\\.corrupt$")));
    QElapsedTimer timer;
    timer.start();
    SettingsStore s(path);
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!s.contains(QStringLiteral("a")));
    QCOMPARE(kindAt(path + QStringLiteral(".corrupt")), made);
    QCOMPARE(kindAt(path), mode_t(0));
    s.setBool(QStringLiteral("a"), true);
    QVERIFY(s.lastWriteSucceeded());
    QCOMPARE(kindAt(path), mode_t(S_IFREG));
    QCOMPARE(SettingsStore(path).boolValue(QStringLiteral("a")), true);
}

void TestSettingsStore::fileThatCannotBeKeptIsNeverReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unreadable text") << QStringLiteral("corrupt");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
}

// With every name beside it taken, the unreadable file stays where it
// is, and no set writes over it.
void TestSettingsStore::fileThatCannotBeKeptIsNeverReplaced()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    const mode_t made = makeSpecial(kind, path);
    QVERIFY(made != 0);
    QStringList taken{path + QStringLiteral(".corrupt")};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (qint64 second = now; second < now + 3; ++second) {
        const QString stamped = path + QStringLiteral(".corrupt.") + QString::number(second);
        taken << stamped;
        for (int i = 1; i < 10; ++i)
            taken << stamped + QLatin1Char('-') + QString::number(i);
    }
    for (const QString &name : std::as_const(taken)) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone else's");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be kept aside.*not saved")));
    SettingsStore s(path);
    s.setBool(QStringLiteral("a"), true);
    QVERIFY(!s.lastWriteSucceeded());
    QCOMPARE(s.boolValue(QStringLiteral("a")), true);
    QCOMPARE(kindAt(path), made);
    if (made == S_IFREG) {
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), QByteArray("{not json"));
    }
    for (const QString &name : std::as_const(taken)) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("someone else's"));
    }
}

void TestSettingsStore::oneBadValueCostsOnlyItself()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"version":1,"values":{"on":{"bool":true},"n":{"int":true},"s":{"string":"x"},)"
                R"("d":{"data":"!!"},"w":{"double":2.5},"two":{"bool":true,"int":"3"},"odd":{"kind":1},"z":5}})");
    }
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "^settings values unreadable, left out: d, n, odd, two, z; kept as .*\\.corrupt$")));
    SettingsStore s(path);
    QCOMPARE(s.boolValue(QStringLiteral("on")), true);
    QCOMPARE(s.string(QStringLiteral("s")), QStringLiteral("x"));
    QCOMPARE(s.number(QStringLiteral("w")), 2.5);
    for (const char *gone : {"n", "d", "two", "odd", "z"})
        QVERIFY(!s.contains(QString::fromLatin1(gone)));
    // The whole file is kept beside, since the next write leaves them out.
    QFile kept(path + QStringLiteral(".corrupt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().contains(R"("n":{"int":true})"));
    s.setInteger(QStringLiteral("n"), 4);
    SettingsStore again(path);
    QCOMPARE(again.boolValue(QStringLiteral("on")), true);
    QCOMPARE(again.integer(QStringLiteral("n")), 4);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
