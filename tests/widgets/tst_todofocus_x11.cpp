// The todo add field takes typing in a window that, like the overlay,
// refuses focus and bypasses the window manager, on a real X server; and
// the keyboard goes back to the window in front once the field is done.
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// A helper process and what it has printed but nobody has read yet.
struct Lines {
    QProcess process;
    QByteArray out;

    bool start(const VirtualDisplay &display, const QString &program)
    {
        process.setProcessEnvironment(display.environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        return process.waitForStarted(5000);
    }
    ~Lines()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // Waits for a line matching `pattern`; returns its captures and drops
    // everything up to it.
    QStringList waitFor(const QString &pattern, int timeoutMs = 10000)
    {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            out += process.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                const QStringList caps = m.capturedTexts();
                out = out.mid(m.capturedEnd());
                return caps;
            }
            if (process.state() != QProcess::Running)
                break;
            process.waitForReadyRead(50);
        }
        return {};
    }
};
} // namespace

class TestTodoFocusX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typingReachesTheFieldThenTheWindowInFront();
};

void TestTodoFocusX11::typingReachesTheFieldThenTheWindowInFront()
{
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    auto xdotool = [&](const QStringList &args) { return display.xdotool(args); };
    auto type = [&](const QString &text) { return display.type(text); };
    auto click = [&](const QStringList &at) {
        return xdotool({QStringLiteral("mousemove"), at[1], at[2], QStringLiteral("click"), QStringLiteral("1")});
    };

    Lines editor;
    QVERIFY(editor.start(display, QStringLiteral(FOCUS_PEER)));
    QVERIFY(!editor.waitFor(QStringLiteral("^focus:1$")).isEmpty());
    Lines probe;
    QVERIFY(probe.start(display, QStringLiteral(TODO_FOCUS_PROBE)));
    const QStringList plus = probe.waitFor(QStringLiteral("^addButton (\\d+) (\\d+)$"));
    QVERIFY2(!plus.isEmpty(), probe.out.constData());
    QVERIFY(type(QStringLiteral("a")));
    QVERIFY(!editor.waitFor(QStringLiteral("^typed:a$")).isEmpty());

    // "+" alone readies the field: no second click before typing.
    QVERIFY(click(plus));
    QVERIFY2(!probe.waitFor(QStringLiteral("^flag:0 field$")).isEmpty(), probe.out.constData());
    QTest::qWait(200);
    QVERIFY(type(QStringLiteral("milk")));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(!probe.waitFor(QStringLiteral("^added:milk$")).isEmpty(), probe.out.constData());
    // The row closed: the window refuses focus again and the keyboard is
    // the editor's once more.
    QVERIFY2(!probe.waitFor(QStringLiteral("^flag:1 nofield$")).isEmpty(), probe.out.constData());
    QVERIFY(type(QStringLiteral("b")));
    QVERIFY2(!editor.waitFor(QStringLiteral("^typed:b$")).isEmpty(), editor.out.constData());

    // Open again, and the panel collapses with the field still open.
    QVERIFY(click(plus));
    QVERIFY2(!probe.waitFor(QStringLiteral("^flag:0 field$")).isEmpty(), probe.out.constData());
    QVERIFY(!editor.waitFor(QStringLiteral("^focus:0$")).isEmpty());
    probe.process.write("collapse\n");
    QVERIFY(!probe.waitFor(QStringLiteral("^collapsed$")).isEmpty());
    QVERIFY(type(QStringLiteral("c")));
    QVERIFY2(!editor.waitFor(QStringLiteral("^typed:c$")).isEmpty(), editor.out.constData());
}

QTEST_GUILESS_MAIN(TestTodoFocusX11)
#include "tst_todofocus_x11.moc"
