#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>

// File operations of the drop actions. Nothing here ever replaces or
// truncates an existing file: every final name is taken by an exclusive
// create or a no-replace rename, retried with the next free name when
// something else got there first. Blocking; run on a worker thread.
namespace FileOps {

// Outcome of one operation: the path written, or why nothing was.
struct Result {
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// "Report.pdf", 2 gives "Report 2.pdf"; "Photos" gives "Photos 2";
// ".bashrc" gives ".bashrc 2" (a leading dot starts no extension).
QString numberedName(const QString &fileName, int n);
// The extension as the drop actions see it: "" for ".bashrc" and "Photos".
QString extension(const QString &fileName);
// The name without that extension.
QString stem(const QString &fileName);

// True when anything, a dangling link included, sits at `path`.
bool isTaken(const QString &path);
// `path` when free, else the first free numbered name beside it.
std::optional<QString> uniqueDestination(const QString &path);

// Moves `from` to the first free name derived from `wanted` without ever
// replacing what is there.
Result renameToUnique(const QString &from, const QString &wanted);
// Creates a new, empty folder at the first free name derived from `wanted`.
Result createUniqueFolder(const QString &wanted);
// A new hidden folder inside `folder`, for work that is renamed into place.
Result createTempFolder(const QString &folder);
// A new, empty hidden file inside `folder` for what becomes `name`.
Result createTempFile(const QString &folder, const QString &name);

// Copies a file, link (as a link) or folder into `folder` under its own
// name, numbered on collision. Folders are copied under a hidden name and
// renamed when complete; a failed copy leaves nothing behind. FIFOs,
// sockets and devices are refused.
// A set `cancel` stops the copy; what was copied is removed.
Result copyItem(const QString &source, const QString &folder, const std::atomic_bool *cancel = nullptr);
// Moves into `folder` like copyItem. Across file systems it copies, renames
// into place and only then deletes the source. An item already in `folder`
// is left where it is (its path is the result).
Result moveItem(const QString &source, const QString &folder, const std::atomic_bool *cancel = nullptr);
// Deletes a file, link or folder tree; links are never followed.
bool removeTree(const QString &path);
// Moves to the freedesktop trash.
Result trash(const QString &path);

// Names in the folder open at `fd` (taken over and closed), "." and ".."
// left out. Gives 0 or the errno of the first failed read or close.
int readEntries(int fd, QList<QByteArray> *names);
// True for the hidden temporary names this file makes: ".<name>.brimlet-"
// and eight lowercase letters or digits.
bool isTemporaryName(const QString &name);
// Removes what a killed Brimlet left in `folder`: items with a temporary
// name last changed at least `maxAge` ago. Gives how many went.
int removeStaleTemporaries(const QString &folder, std::chrono::seconds maxAge);

// The description of errno `code`.
QString describe(int code);

} // namespace FileOps
