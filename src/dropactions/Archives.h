#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Zip and unzip through Info-ZIP's programs. Blocking (the process is
// awaited with a time limit); run on a worker thread.
namespace Archives {

struct Tools {
    QString zip = QStringLiteral("/usr/bin/zip");
    QString unzip = QStringLiteral("/usr/bin/unzip");
    // Ends a process that hangs; long enough for big folders.
    int timeoutMs = 30 * 60 * 1000;
    // Set when Brimlet quits: a running process is ended.
    std::shared_ptr<const std::atomic_bool> cancel;
};

// Runs `program` with no terminal, stdin from /dev/null and no option
// variables from our environment. Gives the failure's description, or
// an empty text when it exited 0.
QString runProcess(const QString &program, const QStringList &arguments, const QString &workingDirectory, int timeoutMs,
                   const std::atomic_bool *cancel = nullptr);

// unzip reads its archive argument as a wildcard pattern: makes `[`, `*`
// and `?` literal.
QString escapeWildcards(const QString &path);

// The deepest folder holding every path (absolute, cleaned).
QString commonParent(const QStringList &paths);

struct ZipResult {
    QString archive;
    QString error;
};
// One item: <stem>.zip beside it; several: Archive.zip in the first one's
// folder; numbered when taken. Members are stored relative to the common
// parent, links as links.
ZipResult zip(const QStringList &paths, const Tools &tools);

struct UnzipResult {
    int extracted = 0;
    QString error;
};
// Each .zip into a new folder beside it named after it ("a.zip" into "a",
// or "a 1" when "a" exists); other files are skipped.
UnzipResult unzip(const QStringList &paths, const Tools &tools);

} // namespace Archives
