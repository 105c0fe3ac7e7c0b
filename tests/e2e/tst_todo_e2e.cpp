// The real binary on Xvfb with a todo zone, typed into with xdotool while
// another program holds the keyboard: "+" readies the field at once, and
// the keyboard goes back to that program when the field closes or the
// panel collapses.
#include "BrimletProcess.h"
#include "SettingsStore.h"
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {
// What a helper process has printed and nobody has read yet.
struct Lines {
    QProcess process;
    // Text read from the process but not yet matched by waitFor().
    QByteArray out;

    // Drops everything up to and including the matched line. With "focus:1" and "typed:a" waiting,
    // asking for "typed:a" uses up both, so calls must follow the order of events and a repeated
    // line has to be printed anew. Gives false on time-out or once the process has ended.
    bool waitFor(const QByteArray &line, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            out += process.readAllStandardOutput();
            const qsizetype at = out.indexOf(QByteArray(line + '\n'));
            if (at >= 0) {
                out = out.mid(at + line.size() + 1);
                return true;
            }
            if (process.state() != QProcess::Running)
                return false;
            // No event loop runs here, so this call is what moves data out of the pipe. The short
            // wait keeps the deadline and the process state checked.
            process.waitForReadyRead(50);
        }
        return false;
    }
    ~Lines()
    {
        // Runs on every way out of the test, a failed check included, so the helper never outlives
        // it.
        process.kill();
        process.waitForFinished(3000);
    }
};

// Whether a stored data value of the settings file holds `text`.
bool storedSomewhere(const QString &settingsPath, const QByteArray &text)
{
    // Values are held as base64 under "values" / key / "data", so a plain search of the file would
    // miss the text. A missing or half-written file gives no values and thus false, which lets the
    // caller poll.
    QFile f(settingsPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject values = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("values")).toObject();
    for (const QJsonValue &v : values) {
        const QString data = v.toObject().value(QStringLiteral("data")).toString();
        if (QByteArray::fromBase64(data.toLatin1()).contains(text))
            return true;
    }
    return false;
}
} // namespace

class TestTodoE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void todoFieldTakesTypingAndGivesTheKeyboardBack();
};

void TestTodoE2E::todoFieldTakesTypingAndGivesTheKeyboardBack()
{
    // The coordinates below depend on this size: the middle is x = 756, and a panel 800 wide
    // starts at (1512 - 800) / 2 = 356.
    VirtualDisplay display(VirtualDisplay::Kind::Xvfb, 1512, 982);
    QVERIFY(display.isRunning());
    auto xdotool = [&](const QStringList &args) { return display.xdotool(args); };
    auto type = [&](const QString &text) { return display.type(text); };

    BrimletProcess app(display.environment());
    const QString settings = app.homePath() + QStringLiteral("/config/brimlet/settings.json");
    {
        SettingsStore store(settings);
        store.setBool(QStringLiteral("hasPromptedLoginItem"), true);
        store.setBool(QStringLiteral("hasRequestedPermissions"), true);
        store.setData(QStringLiteral("notchProfiles"),
                      R"([{"id":"6C3A9E1B-2F4D-4B7A-9C1E-0A5B3D7F8E21","name":"Todo","farLeftWidget":"none",)"
                      R"("leftWidget":"none","centerWidget":"todo","rightWidget":"none","farRightWidget":"none"}])");
        // Index 0 picks the only profile stored above. The single widget keys that follow repeat
        // its layout, so both places say the same.
        store.setInteger(QStringLiteral("activeProfileIndex"), 0);
        for (const char *key : {"farLeftWidget", "leftWidget", "rightWidget", "farRightWidget"})
            store.setString(QLatin1String(key), QStringLiteral("none"));
        store.setString(QStringLiteral("centerWidget"), QStringLiteral("todo"));
    }

    Lines editor;
    editor.process.setProcessEnvironment(display.environment());
    // Errors go straight to the test's own output; standard output stays readable for waitFor().
    editor.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor.process.start(QStringLiteral(BRIMLET_FOCUS_PEER), {});
    QVERIFY(editor.process.waitForStarted(5000));
    // The editor must hold the keyboard before Brimlet starts. The "a" typed further down then
    // shows that showing the strip did not take it away.
    QVERIFY(editor.waitFor("focus:1"));
    QVERIFY(app.start());
    QVERIFY2(app.waitForLog("NotchWindowController created for screen", 20000), app.log().constData());
    QVERIFY(type(QStringLiteral("a")));
    QVERIFY(editor.waitFor("typed:a"));

    // Open the panel and find the green "+" of the todo header.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("756"), QStringLiteral("300")});
    // Ten steps of 29 take the pointer from y = 300 to y = 10, inside the strip of 36, as a
    // movement and not one jump. The "--" keeps xdotool from reading -29 as an option.
    for (int i = 0; i < 10; ++i)
        xdotool(
            {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("-29")});
    QVERIFY2(app.waitForLog("expand → 800.000000×110.000000", 10000), app.log().constData());
    // Lets the panel settle before its pixels are searched.
    QTest::qWait(600);
    // Searches the top band of the open panel, 800 x 30 from 356,20, for the green of the "+".
    // Gives its x and y as text ready for xdotool, or an empty list when there is no match or the
    // third number is 2 or less.
    auto locatePlus = [&] {
        bool ok = false;
        const QByteArray out =
            display.run(QStringLiteral(BRIMLET_SCREEN_PROBE),
                        {QStringLiteral("--locate"), QStringLiteral("77"), QStringLiteral("230"), QStringLiteral("128"),
                         QStringLiteral("356"), QStringLiteral("20"), QStringLiteral("800"), QStringLiteral("30")},
                        &ok);
        static const QRegularExpression at(QStringLiteral("^at (\\d+) (\\d+) (\\d+)"));
        const auto m = at.match(QString::fromLatin1(out));
        return m.hasMatch() && m.captured(3).toInt() > 2 ? QStringList{m.captured(1), m.captured(2)} : QStringList{};
    };
    // Kept for the second click too, so the "+" must be in the same place after an item has been
    // added.
    const QStringList plus = locatePlus();
    QVERIFY(plus.size() == 2);
    QVERIFY(xdotool({QStringLiteral("mousemove"), plus[0], plus[1], QStringLiteral("click"), QStringLiteral("1")}));
    // The editor losing the keyboard shows that the click on "+" alone was enough.
    QVERIFY(editor.waitFor("focus:0"));

    // No second click: the typing lands in the field and reaches the list.
    QTest::qWait(200);
    QVERIFY(type(QStringLiteral("milk")));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // Polled, because the item reaches the file some time after Return.
    QTRY_VERIFY_WITH_TIMEOUT(storedSomewhere(settings, "milk"), 5000);
    QVERIFY(!editor.out.contains("typed:m"));
    // The field closed: the keyboard is the editor's again.
    QVERIFY(type(QStringLiteral("b")));
    // This also uses up whatever the editor printed before, so the next "focus:0" can only come
    // from the second click on "+".
    QVERIFY2(editor.waitFor("typed:b"), editor.out.constData());

    // Open again, then leave: the panel collapses with the field open.
    QVERIFY(xdotool({QStringLiteral("mousemove"), plus[0], plus[1], QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY(editor.waitFor("focus:0"));
    // Four steps of 100 take the pointer from the header to below y = 400, well clear of the
    // panel, which is 110 high.
    for (int i = 0; i < 4; ++i)
        xdotool(
            {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("100")});
    QVERIFY2(app.waitForLog("collapse → 200.000000×36.000000", 10000), app.log().constData());
    QTest::qWait(600); // the panel's face fades out
    QVERIFY(type(QStringLiteral("c")));
    QVERIFY2(editor.waitFor("typed:c"), editor.out.constData());

    // The program is stopped before its log is read, because sanitizers report some findings, such
    // as leaks, only at exit.
    app.stop();
    QVERIFY2(!app.log().contains("Sanitizer") && !app.log().contains("runtime error"), app.log().constData());
}

QTEST_GUILESS_MAIN(TestTodoE2E)
#include "tst_todo_e2e.moc"
