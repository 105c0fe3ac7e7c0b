#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("[]"),
                                  QByteArray(R"({"version":1,"values":{"a":{"int":"x"}}})"),
                                  QByteArray(R"({"version":2,"values":{}})")}) {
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

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
