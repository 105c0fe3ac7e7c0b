/*
 * Starts an X server as a child process, learns its display number from its stdout and runs client
 * tools against it. The constructor blocks until the number arrives, the server exits or a
 * deadline passes; an empty display name marks a failed start. environment() carries the display
 * to child processes and run() uses it for every tool. The monitor, pointer and typing methods are
 * thin layers over run() that report the tool's exit state.
 */
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {
// The virtual size bounds where setMonitor() can place outputs: four 1920-wide monitors in a row
// take 7680 of the 8192 pixels. At 4 bytes a pixel the whole area needs 131072 KiB, which VideoRam
// covers, so raise both together. Automatic input devices are off, so the server does not pick up
// the host's mouse and keyboard.
const char kDummyConfig[] = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "Monitor0"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
EndSection
Section "Screen"
    Identifier "Screen0"
    Device "dummy"
    Monitor "Monitor0"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 8192 4096
    EndSubSection
EndSection
)";
} // namespace

VirtualDisplay::VirtualDisplay(Kind kind, int width, int height)
{
    QStringList args;
    // Only Xvfb uses width and height; with the dummy driver, setMonitor() sets the sizes later.
    if (kind == Kind::Xvfb) {
        m_server.setProgram(QStringLiteral("Xvfb"));
        args << QStringLiteral("-screen") << QStringLiteral("0") << QStringLiteral("%1x%2x24").arg(width).arg(height);
    } else {
        const QString config = m_dir.filePath(QStringLiteral("xorg.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(kDummyConfig);
        f.close();
        m_server.setProgram(QStringLiteral("Xorg"));
        args << QStringLiteral("-config") << config << QStringLiteral("-logfile")
             << m_dir.filePath(QStringLiteral("xorg.log")) << QStringLiteral("-novtswitch")
             << QStringLiteral("-sharevts");
    }
    // The server picks a free display and writes its number to stdout.
    args << QStringLiteral("-displayfd") << QStringLiteral("1") << QStringLiteral("-nolisten") << QStringLiteral("tcp")
         << QStringLiteral("-noreset") << QStringLiteral("+extension") << QStringLiteral("XInputExtension");
    m_server.setArguments(args);
    // Nothing here reads the stderr pipe, so the messages go to a file beside the config.
    m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.err")));
    m_server.start();
    if (!m_server.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(15000);
    QByteArray out;
    // Waiting for the newline keeps a half-received number from being used, such as the 1 of 12. A
    // server that exits ends the wait early.
    while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(100);
        out += m_server.readAllStandardOutput();
    }
    // An output of "99" and a newline becomes ":99".
    const QByteArray number = out.trimmed();
    if (!number.isEmpty())
        m_display = QLatin1Char(':') + QString::fromLatin1(number);
}

VirtualDisplay::~VirtualDisplay()
{
    // The server must end before m_dir is destroyed, since its config and log files are in that
    // folder.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }
}

QProcessEnvironment VirtualDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    // Keeps Qt clients on X11 even when the tests themselves run in a Wayland session or with
    // another platform plugin.
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

QByteArray VirtualDisplay::run(const QString &program, const QStringList &args, bool *ok, int timeoutMs) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    // timeoutMs covers only the run itself; starting has its own 5 s limit.
    const bool finished = p.waitForStarted(5000) && p.waitForFinished(timeoutMs);
    if (!finished)
        p.kill();
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

bool VirtualDisplay::setMonitor(int output, int width, int height, int x, int y) const
{
    const QString name = QStringLiteral("DUMMY%1").arg(output);
    // The mode is named after its size, so outputs of equal size share one mode. The timing lists
    // the pixel clock in MHz, then four horizontal and four vertical values, each group ending in
    // its total. For 1920x1080 the totals are 1952 and 1083, and 1952 * 1083 * 60 / 1e6 gives a
    // clock of 126.84.
    const QString mode = QStringLiteral("%1x%2").arg(width).arg(height);
    // A plain 60 Hz-ish timing; the dummy driver only needs it to be valid.
    const QStringList timing{mode,
                             QString::number(double(width + 32) * (height + 3) * 60 / 1e6, 'f', 2),
                             QString::number(width),
                             QString::number(width + 8),
                             QString::number(width + 16),
                             QString::number(width + 32),
                             QString::number(height),
                             QString::number(height + 1),
                             QString::number(height + 2),
                             QString::number(height + 3)};
    run(QStringLiteral("xrandr"), QStringList{QStringLiteral("--newmode")} + timing); // may exist already
    run(QStringLiteral("xrandr"), {QStringLiteral("--addmode"), name, mode});
    // Only this last call decides the result. The earlier ones may fail on a repeat, and a mode
    // the output lacks makes this one fail.
    bool ok = false;
    run(QStringLiteral("xrandr"),
        {QStringLiteral("--output"), name, QStringLiteral("--mode"), mode, QStringLiteral("--pos"),
         QStringLiteral("%1x%2").arg(x).arg(y)},
        &ok);
    return ok;
}

bool VirtualDisplay::unplugMonitor(int output) const
{
    bool ok = false;
    run(QStringLiteral("xrandr"),
        {QStringLiteral("--output"), QStringLiteral("DUMMY%1").arg(output), QStringLiteral("--off")}, &ok);
    return ok;
}

bool VirtualDisplay::xdotool(const QStringList &args) const
{
    bool ok = false;
    run(QStringLiteral("xdotool"), args, &ok);
    return ok;
}

bool VirtualDisplay::moveBy(int dx, int dy, int steps) const
{
    QStringList args;
    int doneX = 0;
    int doneY = 0;
    // Each move is the rounded-down target so far minus the distance already covered, so rounding
    // does not add up. With dx = 10 and 3 steps the targets are 3, 6 and 10, giving moves of 3, 3
    // and 4.
    for (int i = 1; i <= steps; ++i) {
        const int x = dx * i / steps;
        const int y = dy * i / steps;
        // The "--" lets negative offsets through, which would otherwise be read as options. All
        // moves run in one xdotool call under run()'s default limit of 10 s, which the sleeps
        // alone fill at 500 steps.
        args << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QString::number(x - doneX)
             << QString::number(y - doneY) << QStringLiteral("sleep") << QStringLiteral("0.02");
        doneX = x;
        doneY = y;
    }
    return xdotool(args);
}

bool VirtualDisplay::type(const QString &text) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
