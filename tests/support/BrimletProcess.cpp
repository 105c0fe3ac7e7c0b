#include "BrimletProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

BrimletProcess::BrimletProcess(QProcessEnvironment env)
    : m_env(std::move(env))
{
    const QString home = m_home.path();
    QDir(home).mkpath(QStringLiteral("config"));
    QDir(home).mkpath(QStringLiteral("data"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_env.insert(QStringLiteral("HOME"), home);
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    m_process.setProcessEnvironment(m_env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

BrimletProcess::~BrimletProcess()
{
    stop();
}

QString BrimletProcess::binaryPath()
{
    return QStringLiteral(BRIMLET_BINARY);
}

bool BrimletProcess::start(const QStringList &args)
{
    // Brimlet reaches out to public web services (weather, artwork). As
    // root, run it in a network namespace of its own with no interface up,
    // so a test never sends anything off this machine; buses, X and the
    // sound server are reached through socket files.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (::geteuid() == 0 && !unshare.isEmpty())
        m_process.start(unshare, QStringList{QStringLiteral("--net"), QStringLiteral("--"), m_binary} + args);
    else
        m_process.start(m_binary, args);
    return m_process.waitForStarted(5000);
}

void BrimletProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
    m_log += m_process.readAll();
}

QByteArray BrimletProcess::log()
{
    m_log += m_process.readAll();
    return m_log;
}

bool BrimletProcess::waitForLog(const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!log().contains(text)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
