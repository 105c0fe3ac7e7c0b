/*
 * Packs and unpacks zip archives by running external programs and waiting for them. zip() and
 * unzip() work out names and folders, hand the command line to runProcess() and turn its text into
 * their result, where an empty text means success. New archives are built in a temporary folder
 * and renamed into place only when complete, so a failed or cancelled run leaves no half-written
 * archive under the final name. The calls block their thread, and the cancel flag is the way to
 * stop them early from another one.
 */
#include "Archives.h"

#include "FileOps.h"
#include "Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace Archives {

QString runProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
                   const std::atomic_bool *cancel)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // Options in these variables would change what zip and unzip do.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"ZIPOPT", "ZIP", "UNZIP", "UNZIPOPT", "UNZIP_OPTS"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // No controlling terminal, so nothing can prompt for a password; and
    // ended with this thread, so a killed Brimlet leaves no zip writing on.
    const pid_t parent = ::getpid();
    // This runs in the child between fork and exec, where only simple system calls are allowed: no
    // allocation, no locks, no Qt.
    process.setChildProcessModifier([parent] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect, and then no signal would come. A
        // changed parent id shows that, and the child leaves by itself.
        if (::getppid() != parent)
            ::_exit(127);
    });
    process.start();
    if (!process.waitForStarted())
        return process.errorString();
    QDeadlineTimer deadline(timeoutMs);
    // Waits in steps of 100 ms, so a cancel or an expired deadline is noticed about that soon.
    while (!process.waitForFinished(100)) {
        const bool cancelled = cancel && cancel->load();
        if (cancelled || deadline.hasExpired()) {
            process.kill();
            // Collects the killed process, so that it has ended before the caller removes its
            // files.
            process.waitForFinished();
            return cancelled ? QStringLiteral("cancelled") : QStringLiteral("Process timed out");
        }
    }
    // Only the error stream is kept. It goes to the log, while the caller gets the short text
    // below.
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        qCDebug(lcDropActions).noquote() << QFileInfo(program).fileName() << QString::fromLocal8Bit(errors).trimmed();
    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("Process crashed");
    if (process.exitCode() != 0)
        return QStringLiteral("Process exited ") + QString::number(process.exitCode());
    return {};
}

QString escapeWildcards(const QString &path)
{
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        // A bracket pair around one character matches just that character, so "a[1]*.zip" becomes
        // "a[[]1][*].zip". A lone "]" needs no change.
        if (c == QLatin1Char('[') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QString commonParent(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    // Starts with the first path's folder and shortens it to the leading parts each further path
    // shares: "/a/b/x" and "/a/c/y" give "/a". Whole parts are compared, so "/ab" and "/a" share
    // nothing and the result is "/".
    QStringList common = QFileInfo(paths.first()).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &path : paths) {
        const QStringList parts = QFileInfo(path).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        qsizetype n = 0;
        while (n < common.size() && n < parts.size() && common[n] == parts[n])
            ++n;
        common = common.mid(0, n);
    }
    return QLatin1Char('/') + common.join(QLatin1Char('/'));
}

ZipResult zip(const QStringList &paths, const Tools &tools)
{
    if (paths.isEmpty())
        return {{}, QStringLiteral("no files")};
    const QFileInfo first(paths.first());
    const QString folder = first.absolutePath();
    const QString name =
        paths.size() == 1 ? FileOps::stem(first.fileName()) + QStringLiteral(".zip") : QStringLiteral("Archive.zip");
    const QString location = folder + QLatin1Char('/') + name;

    // zip updates an archive that already exists, so it writes into a
    // folder of its own and the result is renamed to a free name.
    const FileOps::Result work = FileOps::createTempFolder(folder);
    if (!work.ok())
        return {{}, work.error};
    const QString partial = work.path + QStringLiteral("/archive.zip");

    const QString base = commonParent(paths);
    // -r descends into folders, -y stores links as links, -q keeps zip quiet and -nw turns off
    // wildcards. After "--" a file name that begins with "-" is not read as an option.
    QStringList arguments{QStringLiteral("-r"),
                          QStringLiteral("-y"),
                          QStringLiteral("-q"),
                          QStringLiteral("-nw"),
                          partial,
                          QStringLiteral("--")};
    const QDir baseDir(base);
    // The names are relative to the folder the process runs in, which makes them both findable and
    // the member names in the archive.
    for (const QString &path : paths)
        arguments << baseDir.relativeFilePath(path);

    const QString error = runProcess(tools.zip, arguments, base, tools.timeoutMs, tools.cancel.get());
    if (!error.isEmpty()) {
        FileOps::removeTree(work.path);
        return {{}, error};
    }
    const FileOps::Result placed = FileOps::renameToUnique(partial, location);
    FileOps::removeTree(work.path);
    if (!placed.ok())
        return {{}, placed.error};
    return {placed.path, {}};
}

UnzipResult unzip(const QStringList &paths, const Tools &tools)
{
    // Stops at the first failure. Archives extracted before it stay, and the count still includes
    // them.
    UnzipResult result;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (FileOps::extension(info.fileName()).toLower() != QLatin1String("zip"))
            continue;
        // Always a new folder: extracting into an existing one could
        // follow a link an earlier archive left there.
        const FileOps::Result folder =
            FileOps::createUniqueFolder(info.absolutePath() + QLatin1Char('/') + FileOps::stem(info.fileName()));
        if (!folder.ok()) {
            result.error = folder.error;
            return result;
        }
        // -n never overwrites a file, so unzip has no reason to ask about one.
        const QStringList arguments{QStringLiteral("-n"), QStringLiteral("-q"),
                                    escapeWildcards(info.absoluteFilePath()), QStringLiteral("-d"), folder.path};
        const QString error = runProcess(tools.unzip, arguments, folder.path, tools.timeoutMs, tools.cancel.get());
        if (!error.isEmpty()) {
            result.error = error;
            return result;
        }
        ++result.extracted;
    }
    return result;
}

} // namespace Archives
