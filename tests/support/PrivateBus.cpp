/*
 * Runs a dbus-daemon as a child process, reads the address it prints and points this process and
 * the services it starts at that address. The constructor blocks until the address arrives or a
 * deadline passes, and an empty address marks a failed start. connection() uses the address in
 * this process, while environment() hands it to children. startDbusMock() goes through
 * startService(), which polls the bus with waitForName().
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QTest>
#include <QUuid>

PrivateBus::PrivateBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--address=unix:dir=") + m_socketDir.path()});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(5000);
    QByteArray out;
    // The newline marks a complete address, as the output may arrive in pieces.
    while (!out.contains('\n') && !deadline.hasExpired()) {
        m_daemon.waitForReadyRead(100);
        out += m_daemon.readAllStandardOutput();
    }
    m_address = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0).trimmed();
    m_connectionName = QStringLiteral("brimlet-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PrivateBus::~PrivateBus()
{
    // Children stop before the daemon, so the bus is still there while they shut down.
    for (auto &child : m_children) {
        child->terminate();
        if (!child->waitForFinished(2000))
            child->kill();
        child->waitForFinished(1000);
    }
    m_children.clear();
    // The name is empty when the daemon did not start, because the constructor returned before
    // setting it.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(2000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }
}

QDBusConnection PrivateBus::connection()
{
    // For a name already connected, connectToBus() returns the existing connection, so repeated
    // calls share one.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

QProcessEnvironment PrivateBus::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    return env;
}

bool PrivateBus::waitForName(const QString &busName, int timeoutMs)
{
    QDBusConnection bus = connection();
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (bus.interface()->isServiceRegistered(busName))
            return true;
        // Unlike a plain sleep, this keeps the event loop running, so objects in this process go
        // on handling their events between polls.
        QTest::qWait(20);
    }
    return false;
}

QProcess *PrivateBus::startService(const QString &program, const QStringList &args, const QString &busName,
                                   int timeoutMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, args);
    if (!process->waitForStarted(5000))
        return nullptr;
    QProcess *raw = process.get();
    // The bus owns the process from here on. A service that misses its name deadline gives the
    // caller null, but is still stopped by the destructor.
    m_children.push_back(std::move(process));
    if (!busName.isEmpty() && !waitForName(busName, timeoutMs))
        return nullptr;
    return raw;
}

QProcess *PrivateBus::startDbusMock(const QString &templateName, const QString &busName, bool system,
                                    const QStringList &extraArgs)
{
    // Debian's python3 carries the dbus module; a python on PATH may not.
    QStringList args{QStringLiteral("-m"), QStringLiteral("dbusmock")};
    if (system)
        args << QStringLiteral("--system");
    args << QStringLiteral("--template") << templateName << extraArgs;
    return startService(QStringLiteral("/usr/bin/python3"), args, busName);
}
