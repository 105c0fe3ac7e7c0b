#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PulseAudio daemon for one test: its own runtime, state and home
// folders, a null sink as the default sink and a native-protocol socket
// in a temp folder. No autospawn, no idle exit.
class PulseServer
{
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // Starts the daemon and waits until it answers; returns whether it did.
    bool start(int timeoutMs = 10000);
    void stop();
    bool isRunning() const { return m_daemon.state() == QProcess::Running; }

    // "unix:<socket>", for PULSE_SERVER or a client's server argument.
    QString serverAddress() const;
    // The system environment with PULSE_SERVER (and the daemon's folders)
    // pointing at this server, for pactl or a child process.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs pactl against this server; returns its stdout, `ok` = exit 0.
    QByteArray pactl(const QStringList &args, bool *ok = nullptr) const;
    // The default sink's volume in percent as pactl reports it (the
    // loudest channel), or -1.
    int sinkVolumePercent() const;
    // The default sink's mute state: 1, 0 or -1 when unknown.
    int sinkMuted() const;

    QByteArray daemonLog();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_log;
};
