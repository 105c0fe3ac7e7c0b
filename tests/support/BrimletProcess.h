#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the real brimlet binary with its own XDG folders, captures its log
// (stderr) and stops it at the end.
class BrimletProcess
{
public:
    // `env` usually comes from VirtualDisplay::environment() and PrivateBus.
    explicit BrimletProcess(QProcessEnvironment env = QProcessEnvironment::systemEnvironment());
    ~BrimletProcess();

    // Path of the built binary (from the BRIMLET_BINARY compile definition).
    static QString binaryPath();

    // Runs another copy of the binary (an installed or unpacked one).
    void setBinary(const QString &path) { m_binary = path; }

    bool start(const QStringList &args = {});
    void stop();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }

    // Everything logged so far.
    QByteArray log();
    // Waits until the log contains `text`; returns whether it did.
    bool waitForLog(const QByteArray &text, int timeoutMs = 10000);

    // The process's XDG_CONFIG_HOME, XDG_DATA_HOME and HOME live here.
    QString homePath() const { return m_home.path(); }
    QProcessEnvironment environment() const { return m_env; }
    QProcess &process() { return m_process; }

private:
    QString m_binary = binaryPath();
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QProcess m_process;
    QByteArray m_log;
};
