/*
 * Exercises SettingsStore through real files in temporary folders, checking both what a store
 * returns and what is left on disk. Data-driven tests pair a _data function, which fills a table,
 * with a function of the same name that Qt Test runs once per row. Helpers put odd things at a
 * path, replace the file as a peer would, and turn short texts such as "a=i:1" into values or a
 * file into text. Expected warnings are announced before the call that raises them, since Qt Test
 * fails a test whose announced message does not come.
 */
#include "SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Value = SettingsStore::Value;

namespace {
// Declared ahead because a test uses both before their definitions further down.
std::map<QString, Value> typedValues(const QString &text);
bool writeAsPeer(const QString &path, const QByteArray &bytes);
} // namespace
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
    void storesOnOneFileKeepEachOthersChanges_data();
    void storesOnOneFileKeepEachOthersChanges();
    void processesWritingAtOnceKeepEveryKey();
    void heldLockDelaysTheWriteByTheBound();
    void reloadNamesTheChangedKeys_data();
    void reloadNamesTheChangedKeys();
    void unreadablePeerFileCostsNoValue_data();
    void unreadablePeerFileCostsNoValue();
};

void TestSettingsStore::typedReadsNeverGuess()
{
    SettingsStore s;
    // The text "true" must not turn into a bool or a number; only the string read may return it.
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
    // Fractions are cut toward zero, so 3.9 gives 3 and -2.5 gives -2, not -3.
    QTest::newRow("double truncates") << Value(3.9) << std::optional<qint64>(3);
    QTest::newRow("negative double") << Value(-2.5) << std::optional<qint64>(-2);
    QTest::newRow("nan") << Value(std::numeric_limits<double>::quiet_NaN()) << std::optional<qint64>();
    // 1e300 is far outside the qint64 range; the reading must be empty rather than clamped or
    // wrapped.
    QTest::newRow("huge") << Value(1e300) << std::optional<qint64>();
    QTest::newRow("true") << Value(true) << std::optional<qint64>(1);
    QTest::newRow("false") << Value(false) << std::optional<qint64>(0);
    // Spaces around the digits are ignored, and text with a fraction is cut like a double.
    QTest::newRow("numeric text") << Value(QStringLiteral(" 12 ")) << std::optional<qint64>(12);
    QTest::newRow("decimal text") << Value(QStringLiteral("2.75")) << std::optional<qint64>(2);
    QTest::newRow("word") << Value(QStringLiteral("two")) << std::optional<qint64>();
    QTest::newRow("empty text") << Value(QString()) << std::optional<qint64>();
    // Bytes are not read as text, even when they spell a digit.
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
    // The text is the short form: 0.1 without extra digits, and 4.0 below as "4" with no fraction.
    QTest::newRow("double") << Value(0.1) << std::optional<QString>(QStringLiteral("0.1"));
    QTest::newRow("whole double") << Value(4.0) << std::optional<QString>(QStringLiteral("4"));
    // A bool has an integer reading, 1 or 0, but no text reading.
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
    // The "brimlet" folder does not exist yet, so the store has to create it before its first
    // write can succeed.
    const QString path = dir.filePath(QStringLiteral("brimlet/settings.json"));
    {
        // The inner scope ends this store, so the checks below can only see what a second store
        // reads from the file.
        SettingsStore s(path);
        s.setBool(QStringLiteral("isEnabled"), false);
        // A double cannot hold this value and would round it to 9007199254740992, so the check
        // fails if the file passes integers through floating point.
        s.setInteger(QStringLiteral("big"), 9'007'199'254'740'993LL); // 2^53 + 1
        s.setDouble(QStringLiteral("w"), 3.0);
        // JSON has no number for infinity, so it needs a form of its own in the file.
        s.setDouble(QStringLiteral("inf"), std::numeric_limits<double>::infinity());
        s.setString(QStringLiteral("s"), QStringLiteral("\"quoted\" ünïcode"));
        // The length is given because the first byte is zero and would otherwise end the array at
        // once; 0xff is also not valid UTF-8, so the bytes cannot be stored as plain text.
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
    // In turn: not JSON at all, an array at the top, a version other than 1, and values that are
    // not an object.
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("[]"), QByteArray(R"({"version":2,"values":{}})"),
                                  QByteArray(R"({"version":1,"values":[]})")}) {
        // Both names are cleared so that a round cannot pass on the copy kept by the round before.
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
        // The constructor leaves the text file in place and keeps a copy beside it, unlike the
        // special files tested below, which are moved away.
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
    // The failed write is reported, but the value stays readable from memory.
    QVERIFY(!s.lastWriteSucceeded());
    QCOMPARE(s.integer(QStringLiteral("n")), 5);
}

namespace {

// The kind of thing at `path` (without following a link), or 0.
mode_t kindAt(const QString &path)
{
    struct stat st {
    };
    // With lstat a link counts as a link, so a dangling one is still found and a link to /dev/zero
    // is not reported as a device.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // The mask drops the permission bits, so results can be compared with S_IFREG or S_IFIFO
    // directly.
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
        // One byte over the limit is enough. resize sets the length without this test having to
        // write the contents.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(SettingsStore::kMaxFileSize + 1);
    } else if (kind == QLatin1String("corrupt")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("{not json");
    }
    // Returns 0 if nothing could be made, or if the kind is unknown and the path is empty, so
    // callers check for 0 before going on.
    return kindAt(path);
}

} // namespace

// A FIFO, a device or anything else that is not a small regular file is
// never opened for reading past O_NONBLOCK: it is moved aside as it is.
void TestSettingsStore::specialFilesAreMovedAsideUnread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    // Reading through this link would never reach an end.
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("dangling link") << QStringLiteral("dangling");
    // makeSpecial puts a folder inside this one, so it is not empty when it has to be moved.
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
    // Announced before the constructor, because that is where the file is inspected and moved.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept as .*settings\\.json\\.corrupt$")));
    QElapsedTimer timer;
    timer.start();
    SettingsStore s(path);
    // Opening a FIFO that has no writer normally blocks, and /dev/zero has no end, so a store that
    // read either would hang here.
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!s.contains(QStringLiteral("a")));
    // The same kind under the new name shows that the thing itself was moved: a link stays a link
    // and a FIFO stays a FIFO.
    QCOMPARE(kindAt(path + QStringLiteral(".corrupt")), made);
    // Nothing is left at the path, so the set below starts a new regular file.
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
    // Besides ".corrupt", the names for this second and the next two are taken, plain and with -1
    // to -9: 1 + 3 * 10 = 31 files. The later seconds cover the clock moving on before the store
    // looks for a name.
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
    // The set must report failure, yet the value it was given can still be read from this store.
    QVERIFY(!s.lastWriteSucceeded());
    QCOMPARE(s.boolValue(QStringLiteral("a")), true);
    QCOMPARE(kindAt(path), made);
    // Only the regular file is read back; opening the FIFO for reading would block.
    if (made == S_IFREG) {
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), QByteArray("{not json"));
    }
    // The files already holding the names must not have been overwritten either.
    for (const QString &name : std::as_const(taken)) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("someone else's"));
    }
    // Once someone puts a readable file there, the change not saved so far
    // joins what that file holds.
    QVERIFY(writeAsPeer(path, SettingsStore::serialize(typedValues(u"b=i:2"_s))));
    // Only "b" is named, as it came from the peer. "a" is this store's own unsaved value and is
    // neither lost nor reported.
    QCOMPARE(s.reload(), QStringList{u"b"_s});
    QCOMPARE(s.boolValue(QStringLiteral("a")), true);
    // This set writes "a" along with "c", so the fresh store below finds all three keys.
    s.setInteger(QStringLiteral("c"), 3);
    QVERIFY(s.lastWriteSucceeded());
    const SettingsStore fresh(path);
    QCOMPARE(fresh.boolValue(QStringLiteral("a")), true);
    QCOMPARE(fresh.integer(QStringLiteral("b")), 2);
    QCOMPARE(fresh.integer(QStringLiteral("c")), 3);
}

void TestSettingsStore::oneBadValueCostsOnlyItself()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Five entries are bad: "n" is an int given as a JSON bool, "d" has data that cannot be
        // decoded, "two" names two kinds, "odd" names an unknown kind, and "z" has no kind. "on",
        // "s" and "w" are good and must survive.
        f.write(R"({"version":1,"values":{"on":{"bool":true},"n":{"int":true},"s":{"string":"x"},)"
                R"("d":{"data":"!!"},"w":{"double":2.5},"two":{"bool":true,"int":"3"},"odd":{"kind":1},"z":5}})");
    }
    // The keys are listed in sorted order, not in the order of the file, and the anchors rule out
    // extra names.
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
    // This write replaces the file, after which the good values must still be there beside the new
    // "n".
    s.setInteger(QStringLiteral("n"), 4);
    SettingsStore again(path);
    QCOMPARE(again.boolValue(QStringLiteral("on")), true);
    QCOMPARE(again.integer(QStringLiteral("n")), 4);
}

namespace {

// "a=i:1 b=d:2.5 c=s:text d=b:1 e=x:bytes" as typed values.
std::map<QString, Value> typedValues(const QString &text)
{
    // Items are split at spaces, so a value cannot contain one. Each item needs a key, "=", a type
    // letter and a colon; a missing type would make typed.at(0) read past the end. If a key occurs
    // twice, emplace keeps the first value.
    std::map<QString, Value> values;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString typed = item.section(QLatin1Char('='), 1);
        // Drops the letter and the colon, so "i:1" leaves "1".
        const QString raw = typed.mid(2);
        switch (typed.at(0).toLatin1()) {
        case 'i':
            values.emplace(key, raw.toLongLong());
            break;
        case 'd':
            values.emplace(key,
                           raw == QLatin1String("nan") ? std::numeric_limits<double>::quiet_NaN() : raw.toDouble());
            break;
        case 'b':
            values.emplace(key, raw == QLatin1String("1"));
            break;
        case 'x':
            values.emplace(key, raw.toUtf8());
            break;
        default:
            values.emplace(key, raw);
        }
    }
    return values;
}

// Every key of a fresh read of `path` with its integer, "a=1 b=2".
QString integersInFile(const QString &path)
{
    QStringList items;
    // Parses the bytes directly instead of opening a store, so looking at the file does not
    // disturb it. Text that parse rejects gives an empty result. value_or returns the map by
    // value, which keeps it alive for the loop.
    for (const auto &[key, value] : SettingsStore::parse([&] {
                                        QFile f(path);
                                        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                                    }())
                                        .value_or(std::map<QString, Value>{})) {
        // A value of another type shows as "?", so a changed type makes the comparison fail. The
        // map is ordered, so expected texts list their keys sorted.
        const qint64 *n = std::get_if<qint64>(&value);
        items << key + QLatin1Char('=') + (n ? QString::number(*n) : QStringLiteral("?"));
    }
    return items.join(QLatin1Char(' '));
}

// Replaces the file the way another process's store does: a new file
// renamed over the old one.
bool writeAsPeer(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it in commit, so a reader sees the old file
    // or the new one, not a part. The store's lock file is not taken here.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

// Steps run on two stores of one file, "A x=1" sets, "B -x" removes.
void TestSettingsStore::storesOnOneFileKeepEachOthersChanges_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // What the last writer's next reload names: the peer's changes its own
    // sets took in.
    QTest::addColumn<QStringList>("takenIn");
    // B writes last. Its first set takes in x=1 and its second takes in z=3, so its next reload
    // names x and z but not its own y and w.
    QTest::newRow("different keys interleaved")
        << QStringList{u"A x=1"_s, u"B y=2"_s, u"A z=3"_s, u"B w=4"_s} << u"w=4 x=1 y=2 z=3"_s
        << QStringList{u"x"_s, u"z"_s};
    // A still holds x=1 when it sets z, and must not write it back. The removed x is named by the
    // reload just like the new y.
    QTest::newRow("a peer's removal holds")
        << QStringList{u"A x=1"_s, u"B y=2"_s, u"B -x"_s, u"A z=3"_s} << u"y=2 z=3"_s
        << QStringList{u"x"_s, u"y"_s};
    // A has not seen y before it is told to remove it. The set takes y in first, so y is named
    // although it is gone from the file.
    QTest::newRow("removing a key only the peer wrote")
        << QStringList{u"A x=1"_s, u"B y=2"_s, u"A -y"_s} << u"x=1"_s << QStringList{u"y"_s};
    // A holds k=1 when it sets z, but that set may only change z; the peer's k=2 has to stand.
    QTest::newRow("same key, the last writer wins")
        << QStringList{u"A k=1"_s, u"B k=2"_s, u"A z=3"_s} << u"k=2 z=3"_s << QStringList{u"k"_s};
    QTest::newRow("same key, written back")
        << QStringList{u"A k=1"_s, u"B k=2"_s, u"A k=3"_s, u"B z=4"_s} << u"k=3 z=4"_s << QStringList{u"k"_s};
}

void TestSettingsStore::storesOnOneFileKeepEachOthersChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QFETCH(QStringList, takenIn);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brimlet/settings.json"));
    // Both stores open before the file exists and start empty, so whatever one knows of the other
    // comes through the file.
    SettingsStore a(path);
    SettingsStore b(path);
    for (const QString &step : std::as_const(steps)) {
        // The first letter picks the store and mid(2) skips it and the space, so "B -x" leaves
        // "-x".
        SettingsStore &store = step.startsWith(QLatin1Char('A')) ? a : b;
        const QString change = step.mid(2);
        if (change.startsWith(QLatin1Char('-')))
            store.remove(change.mid(1));
        else
            store.setInteger(change.section(QLatin1Char('='), 0, 0), change.section(QLatin1Char('='), 1).toLongLong());
        QVERIFY(store.lastWriteSucceeded());
    }
    QCOMPARE(integersInFile(path), expected);
    // The last writer holds exactly the file and names once what it took
    // in from the peer; the other catches up on reload.
    SettingsStore &last = steps.last().startsWith(QLatin1Char('A')) ? a : b;
    SettingsStore &other = &last == &a ? b : a;
    // The file has not changed since this store's last write, so these names come from what its
    // sets took in, and the second reload has nothing left to name.
    QCOMPARE(last.reload(), takenIn);
    QVERIFY(last.reload().isEmpty());
    other.reload();
    for (SettingsStore *store : {&a, &b}) {
        QStringList items;
        // Only items the store holds with the right value are collected, so a missing or wrong one
        // makes the joined text shorter than expected.
        for (const QString &item : expected.split(QLatin1Char(' ')))
            if (store->integer(item.section(QLatin1Char('='), 0, 0)) == item.section(QLatin1Char('='), 1).toLongLong())
                items << item;
        QCOMPARE(items.join(QLatin1Char(' ')), expected);
    }
}

void TestSettingsStore::processesWritingAtOnceKeepEveryKey()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("brimlet/settings.json"));
    // Three writers with 120 keys each give 360 keys. The prefixes w0-, w1- and w2- keep them
    // distinct, so a missing key means that one process overwrote another's change.
    constexpr int kWriters = 3;
    constexpr int kKeys = 120;
    // A QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto &p = writers.emplace_back(std::make_unique<QProcess>());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(SETTINGS_WRITER), {path, QStringLiteral("w%1-").arg(w), QString::number(kKeys)});
        QVERIFY(p->waitForStarted());
    }
    // "ready" may already be buffered, in which case waiting for new output would run into the
    // timeout; hence canReadLine comes first.
    for (auto &p : writers)
        QVERIFY(p->canReadLine() || p->waitForReadyRead(30000));
    // All at once, so their writes interleave.
    for (auto &p : writers)
        p->write("go\n");
    for (auto &p : writers) {
        // exitCode means something only after a normal exit, so the status is checked before it.
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    SettingsStore result(path);
    QStringList missing;
    // The writer stores each key's own number as its value, so w1-7 must hold 7.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kKeys; ++i)
            if (result.integer(QStringLiteral("w%1-%2").arg(w).arg(i)) != i)
                missing << QStringLiteral("w%1-%2").arg(w).arg(i);
    QCOMPARE(missing, QStringList());
}

void TestSettingsStore::heldLockDelaysTheWriteByTheBound()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    SettingsStore s(path);
    s.setInteger(QStringLiteral("before"), 1);
    // A peer that never lets go of the lock.
    const int peer =
        ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(peer >= 0);
    // An flock belongs to the open file, not to the process, so this separate open shuts the store
    // out even though both run in one process.
    QCOMPARE(::flock(peer, LOCK_EX | LOCK_NB), 0);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings\\.json\\.lock for 2\\d\\d ms")));
    QElapsedTimer timer;
    timer.start();
    s.setInteger(QStringLiteral("held"), 2);
    const qint64 waited = timer.elapsed();
    // The set may return up to 5 ms short of the bound and must return less than 300 ms past it.
    QVERIFY2(waited >= SettingsStore::kLockWaitMs - 5 && waited < SettingsStore::kLockWaitMs + 300,
             qPrintable(QString::number(waited)));
    // After the bound the write goes ahead without the lock, and it must still keep "before".
    QVERIFY(s.lastWriteSucceeded());
    QCOMPARE(integersInFile(path), QStringLiteral("before=1 held=2"));

    // Still held: later sets neither wait again nor warn again.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    timer.restart();
    s.setInteger(QStringLiteral("still"), 3);
    // Staying 50 ms below the bound shows that the full wait was not repeated.
    QVERIFY2(timer.elapsed() < SettingsStore::kLockWaitMs - 50, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(integersInFile(path), QStringLiteral("before=1 held=2 still=3"));

    // Once the peer lets go (and the wait left behind has had the lock and
    // let go of it too), a set takes the lock, and waits for it again.
    ::close(peer);
    const QByteArray lockName = QFile::encodeName(path + QStringLiteral(".lock"));
    const int probe = ::open(lockName.constData(), O_RDWR | O_CLOEXEC);
    // LOCK_NB makes flock return -1 instead of blocking, and the macro tries again until it
    // succeeds or times out. Closing the descriptor then gives the lock back.
    QTRY_COMPARE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
    // The probe may take the lock before the wait left behind wakes up;
    // give that wait the time to take it and let go.
    QTest::qWait(150);
    const int second = ::open(lockName.constData(), O_RDWR | O_CLOEXEC);
    QTRY_COMPARE(::flock(second, LOCK_EX | LOCK_NB), 0);
    ::close(second);
    s.setInteger(QStringLiteral("free"), 4);
    const int again = ::open(lockName.constData(), O_RDWR | O_CLOEXEC);
    // The lock must be free right after a set. This descriptor now keeps it, to make the next set
    // wait.
    QCOMPARE(::flock(again, LOCK_EX | LOCK_NB), 0);
    timer.restart();
    // The ban on warnings set above still holds, so this one has to be announced or it would fail
    // the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("settings\\.json\\.lock for")));
    s.setInteger(QStringLiteral("held"), 5);
    // A full wait again: the set that got the lock ended the time in which waiting was skipped.
    QVERIFY(timer.elapsed() >= SettingsStore::kLockWaitMs - 5);
    ::close(again);
    QCOMPARE(integersInFile(path), QStringLiteral("before=1 free=4 held=5 still=3"));
}

void TestSettingsStore::reloadNamesTheChangedKeys_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("expected");
    const QString base = u"a=i:1 b=s:x c=d:2.5"_s;
    QTest::newRow("rewritten unchanged") << base << base << QStringList();
    QTest::newRow("added") << base << base + u" d=b:1"_s << QStringList{u"d"_s};
    QTest::newRow("removed") << base << u"a=i:1 c=d:2.5"_s << QStringList{u"b"_s};
    QTest::newRow("value changed") << base << u"a=i:2 b=s:x c=d:2.5"_s << QStringList{u"a"_s};
    // The number is the same, but a change of type counts as a change.
    QTest::newRow("integer to double") << base << u"a=d:1 b=s:x c=d:2.5"_s << QStringList{u"a"_s};
    QTest::newRow("string to data") << base << u"a=i:1 b=x:x c=d:2.5"_s << QStringList{u"b"_s};
    // NaN is not equal to itself, so a plain comparison would report this key on every reload.
    QTest::newRow("NaN stays NaN") << u"n=d:nan"_s << u"n=d:nan"_s << QStringList();
    // 0 and z are added, a is removed and b changes its text; c stays the same and is not named.
    QTest::newRow("several, sorted") << base << u"b=s:y c=d:2.5 0=i:0 z=b:0"_s
                                     << QStringList{u"0"_s, u"a"_s, u"b"_s, u"z"_s};
    QTest::newRow("from nothing") << QString() << u"k=i:1"_s << QStringList{u"k"_s};
}

void TestSettingsStore::reloadNamesTheChangedKeys()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    // An empty "before" means that no file exists when the store opens.
    if (!before.isEmpty())
        QVERIFY(writeAsPeer(path, SettingsStore::serialize(typedValues(before))));
    SettingsStore s(path);
    // What the constructor loaded is not news, so the first reload names nothing.
    QVERIFY(s.reload().isEmpty());

    QVERIFY(writeAsPeer(path, SettingsStore::serialize(typedValues(after))));
    QCOMPARE(s.reload(), expected);
    QVERIFY(s.reload().isEmpty());
    // The store now holds the file's values, nothing more.
    std::map<QString, Value> held;
    // Joining both texts asks the store for every key that either file had, so a removed key it
    // still held would show up. Only the keys are used here; the values come from the store.
    for (const auto &[key, value] : typedValues(before + QLatin1Char(' ') + after))
        if (const auto v = s.value(key))
            held.emplace(key, *v);
    // Compared as serialized bytes, because maps holding NaN would not compare equal.
    QCOMPARE(SettingsStore::serialize(held), SettingsStore::serialize(typedValues(after)));
    // Its own writes are nothing new.
    s.setInteger(QStringLiteral("own"), 1);
    s.remove(QStringLiteral("own"));
    QVERIFY(s.reload().isEmpty());
    // A store without a path has no file to reload from.
    QVERIFY(SettingsStore().reload().isEmpty());
}

void TestSettingsStore::unreadablePeerFileCostsNoValue_data()
{
    QTest::addColumn<QString>("kind");
    // The kind expected under ".corrupt" after the next write; 0 means that nothing was there to
    // keep.
    QTest::addColumn<mode_t>("keptKind");
    QTest::newRow("vanished") << QStringLiteral("vanished") << mode_t(0);
    QTest::newRow("not a settings file") << QStringLiteral("corrupt") << mode_t(S_IFREG);
    QTest::newRow("FIFO") << QStringLiteral("fifo") << mode_t(S_IFIFO);
    QTest::newRow("one bad value") << QStringLiteral("bad value") << mode_t(S_IFREG);
}

// A file another process left unreadable costs none of the values this
// store holds; the write that replaces it keeps it aside first.
void TestSettingsStore::unreadablePeerFileCostsNoValue()
{
    QFETCH(QString, kind);
    QFETCH(mode_t, keptKind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    SettingsStore s(path);
    s.setInteger(QStringLiteral("a"), 1);
    s.setInteger(QStringLiteral("b"), 2);
    // The path has to be free, since mkfifo fails on an existing file. For "vanished" this removal
    // is the whole change.
    QFile::remove(path);
    if (kind == QLatin1String("bad value")) {
        // "a" unreadable, "b" as it was.
        QVERIFY(writeAsPeer(path, R"({"version":1,"values":{"a":{"int":true},"b":{"int":"2"}}})"));
        // With a single bad value the warning and the copy are due at the reload.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left out: a; kept as .*\\.corrupt$")));
    } else if (kind != QLatin1String("vanished")) {
        QVERIFY(makeSpecial(kind, path) != 0);
    }
    // A missing or unreadable file must not be reported as if its keys had been removed.
    QVERIFY(s.reload().isEmpty());
    QCOMPARE(s.integer(QStringLiteral("a")), 1);
    QCOMPARE(s.integer(QStringLiteral("b")), 2);

    // With a wholly unreadable file the warning is due only at the set below, which has to move or
    // copy it before replacing it.
    if (kind == QLatin1String("corrupt") || kind == QLatin1String("fifo"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("keeping the values in memory; kept as .*\\.corrupt$")));
    s.setInteger(QStringLiteral("c"), 3);
    QVERIFY(s.lastWriteSucceeded());
    // The values held in memory are written back with the new one, including "a", which the peer's
    // file had spoiled or lost.
    QCOMPARE(integersInFile(path), QStringLiteral("a=1 b=2 c=3"));
    QCOMPARE(kindAt(path + QStringLiteral(".corrupt")), keptKind);
    if (kind == QLatin1String("corrupt")) {
        QFile kept(path + QStringLiteral(".corrupt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("{not json"));
    }
}

// The tests need a core application, for processes and timed waits, but no display.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
