// The todo add field takes typing in a window that, like the overlay,
// refuses focus and bypasses the window manager, on a real X server.
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestTodoFocusX11 : public QObject
{
    Q_OBJECT

    QByteArray m_out;

    // Waits for a line matching `pattern`; returns its captures.
    QStringList waitFor(QProcess &probe, const QString &pattern, int timeoutMs = 10000)
    {
        const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            m_out += probe.readAllStandardOutput();
            const auto m = re.match(QString::fromUtf8(m_out));
            if (m.hasMatch()) {
                QStringList caps = m.capturedTexts();
                m_out = m_out.mid(m.capturedEnd());
                return caps;
            }
            if (probe.state() != QProcess::Running)
                break;
            probe.waitForReadyRead(50);
        }
        return {};
    }

private Q_SLOTS:
    void typingReachesTheService();
};

void TestTodoFocusX11::typingReachesTheService()
{
    VirtualDisplay display;
    QVERIFY(display.isRunning());
    QProcess probe;
    probe.setProcessEnvironment(display.environment());
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(TODO_FOCUS_PROBE), {});
    QVERIFY(probe.waitForStarted(5000));
    auto xdotool = [&](const QStringList &args) {
        bool ok = false;
        display.run(QStringLiteral("xdotool"), args, &ok);
        return ok;
    };

    QStringList at = waitFor(probe, QStringLiteral("^addButton (\\d+) (\\d+)$"));
    QVERIFY2(!at.isEmpty(), m_out.constData());
    QVERIFY(xdotool({QStringLiteral("mousemove"), at[1], at[2], QStringLiteral("click"), QStringLiteral("1")}));
    at = waitFor(probe, QStringLiteral("^addField (\\d+) (\\d+)$"));
    QVERIFY2(!at.isEmpty(), m_out.constData());
    QVERIFY(xdotool({QStringLiteral("mousemove"), at[1], at[2], QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY2(!waitFor(probe, QStringLiteral("^flag:0 field$")).isEmpty(), m_out.constData());

    QTest::qWait(200);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("milk")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY2(!waitFor(probe, QStringLiteral("^added:milk$")).isEmpty(), m_out.constData());
    // The row closed and the window refuses focus again.
    QVERIFY2(!waitFor(probe, QStringLiteral("^flag:1 nofield$")).isEmpty(), m_out.constData());
    probe.kill();
    probe.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestTodoFocusX11)
#include "tst_todofocus_x11.moc"
