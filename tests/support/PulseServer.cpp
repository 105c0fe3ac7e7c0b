/*
 * Runs pulseaudio as a child process and talks to it through the pactl tool. start() makes the
 * folders, launches the daemon and polls it until it answers; the volume and mute readers then
 * parse pactl's text. The socket path is worked out from the temp folder, so the daemon's module
 * argument and the clients' PULSE_SERVER name the same socket. stop() and daemonLog() both move
 * the daemon's output into one kept log.
 */
#include "PulseServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

PulseServer::PulseServer() = default;

PulseServer::~PulseServer()
{
    stop();
}

QString PulseServer::serverAddress() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

QProcessEnvironment PulseServer::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    base.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
    base.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    return base;
}

bool PulseServer::start(int timeoutMs)
{
    if (!m_dir.isValid())
        return false;
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    QDir(m_dir.path()).mkpath(QStringLiteral("state"));
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QProcessEnvironment env = environment();
    // environment() sets this for clients, but the daemon is the server itself, so it is taken out
    // again.
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    // Keep the daemon off any real session bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.remove(QStringLiteral("DISPLAY"));
    m_daemon.setProcessEnvironment(env);
    // The log goes to stderr, and merging the channels lets a single readAll() collect it.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -n: no default script, so only the modules named here load. As root,
    // user mode needs no forcing flag, it only warns.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                    QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                    QStringLiteral("module-null-sink"), QStringLiteral("-L"),
                    QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                        + m_dir.filePath(QStringLiteral("native"))});
    if (!m_daemon.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_daemon.state() != QProcess::Running)
            return false;
        bool ok = false;
        // A started process is not yet a ready one: clients can connect only once the protocol
        // module has opened its socket. The deadline is checked between polls, so a slow pactl
        // call can stretch the wait past timeoutMs.
        pactl({QStringLiteral("info")}, &ok);
        if (ok)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void PulseServer::stop()
{
    // Makes a second stop(), or one before start(), do nothing; the destructor relies on this.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
    m_daemon.waitForFinished(1000);
    // Keeps the last output, so daemonLog() can still return it after the daemon has ended.
    m_log += m_daemon.readAll();
}

QByteArray PulseServer::daemonLog()
{
    m_log += m_daemon.readAll();
    return m_log;
}

QByteArray PulseServer::pactl(const QStringList &args, bool *ok) const
{
    QProcess p;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), args);
    const bool finished = p.waitForStarted(5000) && p.waitForFinished(5000);
    if (!finished)
        p.kill();
    // A QProcess that never ran reports a normal exit with code 0, so `finished` has to be part of
    // the test.
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

int PulseServer::sinkVolumePercent() const
{
    bool ok = false;
    const QString out =
        QString::fromUtf8(pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &ok));
    if (!ok)
        return -1;
    int loudest = -1;
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    // Only the first line lists the channels, each with its percentage. Left at 40% and right at
    // 55% give 55, and a line without a percentage leaves -1.
    auto it = percent.globalMatch(out.section(QLatin1Char('\n'), 0, 0));
    while (it.hasNext())
        loudest = std::max(loudest, it.next().captured(1).toInt());
    return loudest;
}

int PulseServer::sinkMuted() const
{
    bool ok = false;
    // Trimming drops the final newline, without which the endsWith() tests below would not match.
    const QByteArray out = pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}, &ok).trimmed();
    if (!ok)
        return -1;
    if (out.endsWith("yes"))
        return 1;
    if (out.endsWith("no"))
        return 0;
    return -1;
}
