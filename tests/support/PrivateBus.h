#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private dbus-daemon for one test. Stands in for the session bus, and
// for the system bus where a test needs one.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection of this process to the bus, under a unique name.
    QDBusConnection connection();

    // An environment in which both the session and the system bus are this one.
    QProcessEnvironment environment() const;

    // Starts python3-dbusmock with a template on this bus and waits until it
    // owns `busName`. `system` picks the template's system-bus flavour.
    // Returns the process (kept alive by the bus until it is destroyed).
    QProcess *startDbusMock(const QString &templateName, const QString &busName, bool system,
                            const QStringList &extraArgs = {});
    // Starts any program with the bus environment and waits until `busName` appears.
    QProcess *startService(const QString &program, const QStringList &args, const QString &busName,
                           int timeoutMs = 10000);

    // Waits (spinning the event loop) until `busName` has an owner.
    bool waitForName(const QString &busName, int timeoutMs = 10000);

private:
    // Holds the bus socket: a path, not an abstract socket, so processes in
    // another network namespace still reach it.
    QTemporaryDir m_socketDir;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    std::vector<std::unique_ptr<QProcess>> m_children;
};
