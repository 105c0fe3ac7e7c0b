/*
 * Checks how notch widget kinds and profiles turn into text and JSON and back. The kind tests
 * cover the raw names alone and then as JSON values, and the profile tests build on them with
 * lists passed through encodeList() and decodeList(). Two outcomes run through the tables: text
 * that names no kind still decodes, to None, while a value of the wrong type or a missing key
 * makes the list fail. The last test starts this program again as a child process to compare ids
 * between runs.
 */
#include "NotchProfile.h"
#include "NotchWidgetType.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<NotchWidgetType>)

class TestNotchProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindsTable();
    void rawValueIsExact_data();
    void rawValueIsExact();
    void widgetJson_data();
    void widgetJson();
    void profileDecoding_data();
    void profileDecoding();
    void oneBadProfileSpoilsTheList();
    void encodeDecodeRoundTrip();
    void equalityIncludesId();
    void builtInsAreStableWithinARunOnly();
};

void TestNotchProfile::kindsTable()
{
    const auto &all = NotchWidgetTypes::allCases();
    QCOMPARE(all.size(), 16);
    QStringList raws;
    for (NotchWidgetType k : all)
        raws << NotchWidgetTypes::rawValue(k);
    // Pins both the spelling and the order of the raw names; reordering allCases() breaks this
    // check even when each name stays the same.
    QCOMPARE(raws.join(QLatin1Char(',')),
             QStringLiteral("none,media,clock,volume,network,weather,dayProgress,quote,appLauncher,quickToggle,"
                            "calendar,todo,pomodoro,bluetooth,systemMonitor,dropActions"));
    QCOMPARE(NotchWidgetTypes::displayName(NotchWidgetType::None), QStringLiteral("Empty"));
    QCOMPARE(NotchWidgetTypes::displayName(NotchWidgetType::QuickToggle), QStringLiteral("Quick Toggles"));
    QCOMPARE(NotchWidgetTypes::icon(NotchWidgetType::Bluetooth), QStringLiteral("wave.3.right"));
    QCOMPARE(NotchWidgetTypes::icon(NotchWidgetType::DropActions), QStringLiteral("tray.fill"));
    for (NotchWidgetType k : all)
        QCOMPARE(NotchWidgetTypes::fromRawValue(NotchWidgetTypes::rawValue(k)), k);
}

void TestNotchProfile::rawValueIsExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<NotchWidgetType>>("kind");
    QTest::newRow("none") << QStringLiteral("none") << std::optional(NotchWidgetType::None);
    QTest::newRow("None") << QStringLiteral("None") << std::optional<NotchWidgetType>();
    QTest::newRow("display name") << QStringLiteral("Media") << std::optional<NotchWidgetType>();
    QTest::newRow("empty") << QString() << std::optional<NotchWidgetType>();
    QTest::newRow("padded") << QStringLiteral(" clock") << std::optional<NotchWidgetType>();
}

void TestNotchProfile::rawValueIsExact()
{
    QFETCH(QString, text);
    QFETCH(std::optional<NotchWidgetType>, kind);
    // Text that matches no raw name must give an empty optional here, not None; the row "none" is
    // the one that yields None.
    QCOMPARE(NotchWidgetTypes::fromRawValue(text), kind);
}

void TestNotchProfile::widgetJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<NotchWidgetType>>("kind");
    QTest::newRow("dropActions") << QByteArray(R"(["dropActions"])") << std::optional(NotchWidgetType::DropActions);
    // A JSON string that names no kind falls back to None, where fromRawValue() would return an
    // empty optional.
    QTest::newRow("capitalised") << QByteArray(R"(["DropActions"])") << std::optional(NotchWidgetType::None);
    QTest::newRow("empty string") << QByteArray(R"([""])") << std::optional(NotchWidgetType::None);
    QTest::newRow("unknown") << QByteArray(R"(["sparkles"])") << std::optional(NotchWidgetType::None);
    // Values that are not strings are refused rather than turned into None, so a caller can tell
    // broken data from an unknown kind.
    QTest::newRow("number") << QByteArray("[3]") << std::optional<NotchWidgetType>();
    QTest::newRow("null") << QByteArray("[null]") << std::optional<NotchWidgetType>();
    QTest::newRow("object") << QByteArray("[{}]") << std::optional<NotchWidgetType>();
}

void TestNotchProfile::widgetJson()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<NotchWidgetType>, kind);
    // The value sits in a one-element array because a JSON document has a container at its root;
    // at(0) takes it out again.
    QCOMPARE(NotchWidgetTypes::fromJson(QJsonDocument::fromJson(json).array().at(0)), kind);
}

void TestNotchProfile::profileDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    // The base record mixes a known kind, media, with x and Clock, which name none, so it decodes
    // only through the fallback to None. The rows that start from it change one detail each.
    const QByteArray good = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"A","farLeftWidget":"media",)"
                            R"("leftWidget":"x","centerWidget":"","rightWidget":"Clock","farRightWidget":"none"})";
    QTest::newRow("unknown kinds decode as none") << good << true;
    QTest::newRow("extra keys ignored") << QByteArray(good).replace("\"name\"", "\"extra\":1,\"name\"") << true;
    QTest::newRow("lower-case id") << QByteArray(good).replace("0F8FAD5B", "0f8fad5b") << true;
    QTest::newRow("center is 3") << QByteArray(good).replace(R"("centerWidget":"")", R"("centerWidget":3)") << false;
    QTest::newRow("center is null") << QByteArray(good).replace(R"("centerWidget":"")", R"("centerWidget":null)")
                                    << false;
    QTest::newRow("no name") << QByteArray(good).replace(R"("name":"A",)", "") << false;
    QTest::newRow("name is number") << QByteArray(good).replace(R"("name":"A")", R"("name":1)") << false;
    QTest::newRow("id not uuid") << QByteArray(good).replace("0F8FAD5B-D9CB-469F-A165-70867728950E", "abc") << false;
    QTest::newRow("id in braces") << QByteArray(good).replace("0F8FAD5B-D9CB-469F-A165-70867728950E",
                                                              "{0F8FAD5B-D9CB-469F-A165-70867728950E}")
                                  << false;
    QTest::newRow("missing widget") << QByteArray(good).replace(R"(,"farRightWidget":"none")", "") << false;
    QTest::newRow("not an object") << QByteArray(R"("profile")") << false;
}

void TestNotchProfile::profileDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    // Wraps the record in brackets, since decodeList() takes a list; one good record must then
    // give a list of size 1.
    const auto list = NotchProfile::decodeList("[" + json + "]");
    QCOMPARE(list.has_value(), decodes);
    if (decodes) {
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->at(0).leftWidget, NotchWidgetType::None);
        QCOMPARE(list->at(0).farLeftWidget, NotchWidgetType::Media);
    }
}

void TestNotchProfile::oneBadProfileSpoilsTheList()
{
    QByteArray list = NotchProfile::encodeList(NotchProfile::builtIns());
    QVERIFY(NotchProfile::decodeList(list));
    // Turns the name of the built-in called Focus from a string into null. The other profiles are
    // untouched, yet the whole list must be refused.
    list.replace("\"Focus\"", "null");
    QVERIFY(!NotchProfile::decodeList(list));
    // An empty array is a valid list with no entries, unlike the object and the broken text below,
    // which give no list.
    QCOMPARE(NotchProfile::decodeList("[]")->size(), 0);
    QVERIFY(!NotchProfile::decodeList("{}"));
    QVERIFY(!NotchProfile::decodeList("not json"));
}

void TestNotchProfile::encodeDecodeRoundTrip()
{
    // The quotes, the ampersand and the non-ASCII letters in the name test escaping and encoding
    // on the way out and back.
    NotchProfile p{QUuid::createUuid(),         QStringLiteral("Ünïcode & \"quotes\""),
                   NotchWidgetType::Weather,    NotchWidgetType::Todo,
                   NotchWidgetType::None,       NotchWidgetType::AppLauncher,
                   NotchWidgetType::QuickToggle};
    const QByteArray bytes = NotchProfile::encodeList({p});
    QVERIFY(!bytes.contains('\n'));
    // Ids are written in upper case without braces; profileDecoding shows that the form with
    // braces is refused on reading.
    QVERIFY(bytes.contains(p.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    const auto back = NotchProfile::decodeList(bytes);
    QVERIFY(back);
    QCOMPARE(back->at(0), p);
    QCOMPARE(p.toJson().keys().size(), 7);
}

void TestNotchProfile::equalityIncludesId()
{
    NotchProfile a = NotchProfile::builtIns().at(0);
    NotchProfile b = a;
    QCOMPARE(a, b);
    b.id = QUuid::createUuid();
    QVERIFY(!(a == b));
}

void TestNotchProfile::builtInsAreStableWithinARunOnly()
{
    const auto &first = NotchProfile::builtIns();
    QCOMPARE(first.size(), 4);
    QCOMPARE(first.at(2).name, QStringLiteral("System"));
    QCOMPARE(first.at(2).farRightWidget, NotchWidgetType::Bluetooth);
    QCOMPARE(first.at(3).leftWidget, NotchWidgetType::Quote);
    QCOMPARE(NotchProfile::builtIns().at(0).id, first.at(0).id);
    for (const NotchProfile &p : first)
        QVERIFY(!p.id.isNull());

    // The child started below takes this branch: it prints its id and returns before it can start
    // a child of its own.
    if (qEnvironmentVariableIsSet("BRIMLET_PRINT_BUILTIN_ID")) {
        qInfo("%s", qPrintable(first.at(0).id.toString()));
        return;
    }
    // A second run of the program gets other ids.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIMLET_PRINT_BUILTIN_ID"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The function name as argument makes the child run this test alone.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("builtInsAreStableWithinARunOnly")});
    QVERIFY(child.waitForFinished(10000));
    const QByteArray out = child.readAllStandardOutput();
    // Proves that the child printed its message; without this, an empty output would pass the next
    // check.
    QVERIFY2(out.contains("QINFO"), out.constData());
    // toString() keeps its default braces here as in the child's message, so equal ids would match
    // as text.
    QVERIFY(!out.contains(first.at(0).id.toString().toLatin1()));
}

QTEST_GUILESS_MAIN(TestNotchProfile)
#include "tst_notchprofile.moc"
