/*
 * Checks how a NotesService reads the JSON list of notes kept as bytes in a SettingsStore. The
 * tests fill the store first and then build the service on it, so the record is in place before
 * notes() is asked for. One bad element empties the whole result and leaves the stored bytes
 * alone, while a good list comes back sorted by modified date, newest first.
 */
#include "NotesService.h"
#include "SettingsStore.h"
#include "StoredJson.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kKey = QStringLiteral("notes_v1");

// Splices its arguments in unescaped, so they must not hold quotes or backslashes. The extra text
// goes before the closing brace and has to bring its own leading comma. Seventeen significant
// digits let a double such as 1234.5 survive the trip through text.
QByteArray note(const char *id, const char *title, double modified, const char *extra = "")
{
    return QByteArray("{\"id\":\"") + id + "\",\"title\":\"" + title + "\",\"body\":\"text\",\"createdDate\":1000.5,"
        + "\"modifiedDate\":" + QByteArray::number(modified, 'g', 17) + extra + "}";
}

const char kA[] = "0D4F9C3E-2F5B-4C1A-9E7D-1A2B3C4D5E6F";
const char kB[] = "1D4F9C3E-2F5B-4C1A-9E7D-1A2B3C4D5E6F";
// Lower case on purpose in the data: fieldsAndFile compares it with the upper-case spelling, so
// the id must be matched as a parsed UUID and not as text.
const char kC[] = "2d4f9c3e-2f5b-4c1a-9e7d-1a2b3c4d5e6f";
} // namespace

class TestNotes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rejected_data();
    void rejected();
    void newestFirstStable();
    void fieldsAndFile();
};

void TestNotes::rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one without body") << "[" + note(kA, "a", 1) + ",{\"id\":\"" + kB
            + "\",\"title\":\"b\",\"createdDate\":1,\"modifiedDate\":2}]";
    QTest::newRow("date as text") << "[{\"id\":\"" + QByteArray(kA)
            + "\",\"title\":\"a\",\"body\":\"\",\"createdDate\":\"1\",\"modifiedDate\":2}]";
    // QUuid itself parses the braced form, so refusing it takes a stricter check on the id text.
    QTest::newRow("braced id") << "[" + note("{0D4F9C3E-2F5B-4C1A-9E7D-1A2B3C4D5E6F}", "a", 1) + "]";
    QTest::newRow("title a number") << "[{\"id\":\"" + QByteArray(kA)
            + "\",\"title\":5,\"body\":\"\",\"createdDate\":1,\"modifiedDate\":2}]";
    QTest::newRow("element not an object") << "[" + note(kA, "a", 1) + ",3]";
    QTest::newRow("object, not a list") << note(kA, "a", 1);
    QTest::newRow("not json") << QByteArray("[{");
}

void TestNotes::rejected()
{
    QFETCH(QByteArray, bytes);
    SettingsStore store;
    store.setData(kKey, bytes);
    NotesService service(store);
    QVERIFY(service.notes().isEmpty());
    QCOMPARE(store.data(kKey), std::optional<QByteArray>(bytes)); // left as it was
}

void TestNotes::newestFirstStable()
{
    SettingsStore empty;
    QVERIFY(NotesService(empty).notes().isEmpty());

    SettingsStore store;
    // Oldest first; two share a time.
    store.setData(kKey,
                  "[" + note(kA, "old", 10) + "," + note(kB, "tie1", 20) + "," + note(kC, "tie2", 20) + ","
                      + note("3D4F9C3E-2F5B-4C1A-9E7D-1A2B3C4D5E6F", "new", 30.25, ",\"pinned\":true") + "]");
    NotesService service(store);
    QStringList titles;
    for (const NoteItem &n : service.notes())
        titles << n.title;
    QCOMPARE(titles,
             (QStringList{QStringLiteral("new"), QStringLiteral("tie1"), QStringLiteral("tie2"),
                          QStringLiteral("old")}));
    QCOMPARE(service.storageKey, kKey);
}

void TestNotes::fieldsAndFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        // The inner scope destroys the first store before the second opens the same path, so the
        // note can only come from the file.
        SettingsStore store(path);
        store.setData(kKey, "[" + note(kC, "Shopping", 1234.5) + "]");
    }
    SettingsStore store(path);
    NotesService service(store);
    QCOMPARE(service.notes().size(), 1);
    const NoteItem n = service.notes().constFirst();
    QCOMPARE(n.id, QUuid::fromString(QStringLiteral("2D4F9C3E-2F5B-4C1A-9E7D-1A2B3C4D5E6F")));
    QCOMPARE(n.title, QStringLiteral("Shopping"));
    QCOMPARE(n.body, QStringLiteral("text"));
    QCOMPARE(n.createdDate, StoredJson::fromReferenceSeconds(1000.5));
    QCOMPARE(n.modifiedDate, StoredJson::fromReferenceSeconds(1234.5));
    // Ties reference seconds to Unix time: 1234.5 becomes second 978308434, the half being
    // dropped.
    QCOMPARE(n.modifiedDate.toSecsSinceEpoch(), qint64(978307200 + 1234));
}

QTEST_GUILESS_MAIN(TestNotes)
#include "tst_notes.moc"
