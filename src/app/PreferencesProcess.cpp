/*
 * Runs the Preferences window as a child process and exchanges short text lines with it. open()
 * either starts the program or asks the running one to come forward. What the child prints gathers
 * in m_pending until readReports() can cut off whole lines, and parseClosed() decides which of
 * them count. An accepted report replaces m_frame and m_section, which the next open() hands back
 * as arguments.
 */
#include "PreferencesProcess.h"

#include "HelperPrograms.h"
#include "Log.h"

#include <QStringList>

#include <csignal>
#include <sys/prctl.h>

namespace {
// A report is one short line; anything longer is not one.
constexpr qsizetype kMaxLine = 1024;
} // namespace

PreferencesProcess::PreferencesProcess(QString program, QObject *parent)
    : QObject(parent)
    , m_program(std::move(program))
{
    // Its log lines go where Brimlet's go.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Brimlet killed outright: the window goes too.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &PreferencesProcess::readReports);
    // The closing report can still sit unread when the process ends, so it is read here, before
    // finished() tells listeners to look at frame() and section(). A rest without a newline is
    // dropped, so it cannot run into the next window's first line.
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        readReports();
        m_pending.clear();
        if (status != QProcess::NormalExit || code != 0)
            qCWarning(lcAppDelegate, "Preferences ended with %s %d",
                      status == QProcess::NormalExit ? "status" : "signal", code);
        Q_EMIT finished();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            qCWarning(lcAppDelegate, "Preferences could not start: %s", qUtf8Printable(m_process.errorString()));
    });
}

PreferencesProcess::~PreferencesProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Waiting below can deliver signals; without this the handlers would run, and finished() would
    // go out, in the middle of destruction.
    m_process.disconnect(this);
    // End of input asks it to quit; settings are already written.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(500)) {
        m_process.kill();
        m_process.waitForFinished(500);
    }
}

QString PreferencesProcess::find(const QString &binaryDir)
{
    return findHelperProgram(binaryDir, QStringLiteral("brimlet-preferences"));
}

void PreferencesProcess::open()
{
    if (m_program.isEmpty()) {
        qCWarning(lcAppDelegate, "Preferences cannot open: brimlet-preferences is not installed");
        return;
    }
    // Also true while the process is still starting, so a quick second call never launches a
    // second window.
    if (isRunning()) {
        m_process.write("show\n");
        return;
    }
    QStringList args;
    if (!m_section.isEmpty())
        args << QStringLiteral("--section") << m_section;
    if (m_frame.isValid())
        args << QStringLiteral("--frame")
             << QStringLiteral("%1,%2,%3,%4")
                    .arg(m_frame.x())
                    .arg(m_frame.y())
                    .arg(m_frame.width())
                    .arg(m_frame.height());
    m_pending.clear();
    m_process.start(m_program, args);
}

bool PreferencesProcess::parseClosed(const QByteArray &line, QRect *frame, QString *section)
{
    // Five words, then the section's title, which may hold spaces.
    QList<QByteArray> words;
    qsizetype from = 0;
    for (int i = 0; i < 5; ++i) {
        // With "closed 10 20 820 740 Drop Actions" the five cuts leave `from` at 21, the D of the
        // title. Two spaces in a row give an empty word, which fails as a number.
        const qsizetype space = line.indexOf(' ', from);
        if (space < 0)
            return false;
        words << line.mid(from, space - from);
        from = space + 1;
    }
    if (words[0] != "closed")
        return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = words[i + 1].toInt(&ok);
        if (!ok)
            return false;
    }
    const QString title = QString::fromUtf8(line.mid(from));
    // X and Y may be negative, as on a screen left of the primary one. The results are written
    // only after this last check, so a refused line leaves the caller's values alone.
    if (numbers[2] <= 0 || numbers[3] <= 0 || title.trimmed().isEmpty())
        return false;
    *frame = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    *section = title;
    return true;
}

void PreferencesProcess::readReports()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        QRect frame;
        QString section;
        if (parseClosed(line, &frame, &section)) {
            m_frame = frame;
            m_section = section;
        }
    }
    // A line that never ends is not a report.
    if (m_pending.size() > kMaxLine)
        m_pending.clear();
}
