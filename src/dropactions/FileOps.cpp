#include "FileOps.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

namespace {

constexpr int kMaxNumber = 10000;
// Hidden temporary names end in kTempMarker and kSuffixLength characters.
constexpr char kTempMarker[] = ".brimlet-";
constexpr int kSuffixLength = 8;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString failure(const QString &path, int code)
{
    return fileNameOf(path) + QStringLiteral(": ") + describe(code);
}

// Tries `attempt` on `wanted`, then on its numbered names, while the name is
// taken. `attempt` returns 0 or an errno.
template<typename Attempt>
Result firstFree(const QString &wanted, Attempt attempt, int *errorCode = nullptr)
{
    const QString folder = parentOf(wanted);
    const QString name = fileNameOf(wanted);
    for (int n = 0; n <= kMaxNumber; ++n) {
        const QString candidate = n == 0 ? wanted : folder + QLatin1Char('/') + numberedName(name, n);
        // Cheap skip of names that are visibly taken; the attempt itself is
        // what guarantees nothing is replaced.
        if (isTaken(candidate))
            continue;
        const int code = attempt(candidate);
        if (code == 0)
            return {candidate, {}};
        if (code != EEXIST && code != ENOTEMPTY) {
            if (errorCode)
                *errorCode = code;
            return {{}, failure(wanted, code)};
        }
    }
    return {{}, fileNameOf(wanted) + QStringLiteral(": no free name")};
}

int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: link() is exclusive for
    // anything but folders.
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return 0;
        }
        // No hard links either (FAT, exFAT): an empty file of ours
        // reserves the name, and only it is replaced.
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno;
        ::close(fd);
        if (::rename(from.constData(), to.constData()) != 0) {
            const int code = errno;
            ::unlink(to.constData());
            return code;
        }
        return 0;
    }
    // A folder renamed onto a name replaces at most an empty folder, never
    // a file or anything with contents.
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

QString randomSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kSuffixLength; ++i)
        s.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]));
    return s;
}

// `name` cut to at most `bytes` bytes of its encoded form, never inside
// a UTF-8 sequence.
QString truncatedName(const QString &name, qsizetype bytes)
{
    QByteArray encoded = native(name);
    if (encoded.size() <= bytes)
        return name;
    qsizetype end = bytes;
    while (end > 0 && (uchar(encoded[end]) & 0xC0) == 0x80)
        --end;
    encoded.truncate(end);
    return QFile::decodeName(encoded);
}

// A hidden name inside `folder` for `name`, created by `create` (exclusive).
// ".<name>.brimlet-XXXXXXXX", with <name> cut so the whole fits in NAME_MAX.
template<typename Create>
Result hiddenTemp(const QString &folder, const QString &name, Create create)
{
    const qsizetype room = NAME_MAX - 1 - qsizetype(sizeof kTempMarker - 1) - kSuffixLength;
    const QString shortName = truncatedName(name, room);
    for (int i = 0; i < 100; ++i) {
        const QString path = folder + QStringLiteral("/.") + shortName + QLatin1String(kTempMarker) + randomSuffix();
        const int code = create(path);
        if (code == 0)
            return {path, {}};
        if (code != EEXIST)
            return {{}, failure(folder + QLatin1Char('/') + name, code)};
    }
    return {{}, name + QStringLiteral(": no free temporary name")};
}

// Mode and times where the file system keeps them: FAT and exFAT refuse
// many modes (or any), and the data is what the user asked for.
void copyMetadata(int fd, const QByteArray &to, const struct stat &st)
{
    if (::fchmod(fd, st.st_mode & 07777) != 0)
        qCDebug(lcDropActions) << "mode not kept:" << QFile::decodeName(to) << describe(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(fd, times) != 0)
        qCDebug(lcDropActions) << "times not kept:" << QFile::decodeName(to) << describe(errno);
}

// How a copy runs: `cancel` stops it; `durable` makes each file reach the
// disk before the copy counts as done (a move deletes the original next).
struct CopyOptions {
    const std::atomic_bool *cancel = nullptr;
    bool durable = false;
};

int copyFileContents(const QByteArray &from, const QByteArray &to, const struct stat &st, const CopyOptions &options)
{
    // Non-blocking, and checked again once open: what was a file at lstat
    // may be a FIFO by now.
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return errno;
    struct stat opened;
    const int openedCode = ::fstat(in, &opened) != 0 ? errno : S_ISREG(opened.st_mode) ? 0 : ENOTSUP;
    if (openedCode) {
        ::close(in);
        return openedCode;
    }
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        return code;
    }
    int code = 0;
    static constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        if (options.cancel && options.cancel->load()) {
            code = ECANCELED;
            break;
        }
        const ssize_t got = ::read(in, buffer.get(), kChunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            code = errno;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                code = errno;
                break;
            }
            done += put;
        }
        if (code)
            break;
    }
    if (!code)
        copyMetadata(out, to, st);
    // Write errors that only show once the data goes out (a full or pulled
    // stick, a network share) show here rather than after the original went.
    if (!code && options.durable && ::fsync(out) != 0 && errno != EINVAL && errno != EROFS)
        code = errno;
    if (::close(out) != 0 && !code)
        code = errno;
    ::close(in);
    return code;
}

// Copies `from` to the new path `to`, which must not exist. Gives 0 or an
// errno; `failedAt` names the item that failed.
int copyTree(const QByteArray &from, const QByteArray &to, QByteArray *failedAt, const CopyOptions &options)
{
    struct stat st;
    if (::lstat(from.constData(), &st) != 0) {
        *failedAt = from;
        return errno;
    }
    if (S_ISREG(st.st_mode)) {
        const int code = copyFileContents(from, to, st, options);
        if (code)
            *failedAt = from;
        return code;
    }
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t len = ::readlink(from.constData(), target.data(), size_t(target.size()));
        if (len < 0 || len >= target.size()) {
            *failedAt = from;
            return len < 0 ? errno : ENAMETOOLONG;
        }
        target.truncate(len);
        if (::symlink(target.constData(), to.constData()) != 0) {
            *failedAt = from;
            return errno;
        }
        return 0;
    }
    if (!S_ISDIR(st.st_mode)) {
        *failedAt = from;
        return ENOTSUP;
    }
    // Writable while filling; the real mode comes last.
    if (::mkdir(to.constData(), 0700) != 0) {
        *failedAt = from;
        return errno;
    }
    const int fd = ::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *failedAt = from;
        return errno;
    }
    // The whole listing first, so a folder that cannot be read to its end
    // fails before anything of it counts as copied.
    QList<QByteArray> names;
    int code = readEntries(fd, &names);
    if (code) {
        *failedAt = from;
        return code;
    }
    for (const QByteArray &name : std::as_const(names)) {
        if (options.cancel && options.cancel->load())
            return ECANCELED;
        code = copyTree(from + '/' + name, to + '/' + name, failedAt, options);
        if (code)
            return code;
    }
    if (::chmod(to.constData(), st.st_mode & 07777) != 0)
        qCDebug(lcDropActions) << "mode not kept:" << QFile::decodeName(to) << describe(errno);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qCDebug(lcDropActions) << "times not kept:" << QFile::decodeName(to) << describe(errno);
    return 0;
}

// Removes from `source` what `copy` holds a copy of: what appeared in the
// source while it was being copied stays, and so does its folder.
bool removeCopied(const QByteArray &source, const QByteArray &copy)
{
    struct stat st;
    if (::lstat(source.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(source.constData()) == 0;
    const int fd = ::open(copy.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    QList<QByteArray> names;
    if (readEntries(fd, &names) != 0)
        return false;
    bool all = true;
    for (const QByteArray &name : std::as_const(names))
        all = removeCopied(source + '/' + name, copy + '/' + name) && all;
    return all && ::rmdir(source.constData()) == 0;
}

bool isSpecial(const struct stat &st)
{
    return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

QString specialFileError(const QString &path)
{
    return fileNameOf(path) + QStringLiteral(": not a regular file, folder or link");
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// True when `folder` is `dir` or lies inside it.
bool isInside(const QString &folder, const QString &dir)
{
    const QString f = canonical(folder);
    const QString d = canonical(dir);
    if (f.isEmpty() || d.isEmpty())
        return false;
    return f == d || f.startsWith(d + QLatin1Char('/')) || d == QLatin1String("/");
}

} // namespace

int readEntries(int fd, QList<QByteArray> *names)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    int code = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            code = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names->append(name);
    }
    if (::closedir(dir) != 0 && !code)
        code = errno;
    return code;
}

bool isTemporaryName(const QString &name)
{
    const QByteArray encoded = native(name);
    const qsizetype marker = qsizetype(sizeof kTempMarker - 1);
    const qsizetype tail = marker + kSuffixLength;
    if (encoded.size() <= tail + 1 || !encoded.startsWith('.'))
        return false;
    if (encoded.mid(encoded.size() - tail, marker) != kTempMarker)
        return false;
    for (qsizetype i = encoded.size() - kSuffixLength; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int removeStaleTemporaries(const QString &folder, std::chrono::seconds maxAge)
{
    const QByteArray dirPath = native(folder);
    const int fd = ::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return 0;
    QList<QByteArray> names;
    readEntries(fd, &names);
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    for (const QByteArray &name : std::as_const(names)) {
        if (!isTemporaryName(QFile::decodeName(name)))
            continue;
        struct stat st;
        const QByteArray path = dirPath + '/' + name;
        if (::lstat(path.constData(), &st) != 0)
            continue;
        const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
        if (now - changed < maxAge)
            continue;
        if (removeTree(QFile::decodeName(path))) {
            qCInfo(lcDropActions) << "removed a leftover temporary" << QFile::decodeName(path);
            ++removed;
        }
    }
    return removed;
}

QString describe(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString extension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1);
}

QString stem(const QString &fileName)
{
    const QString ext = extension(fileName);
    return ext.isEmpty() ? fileName : fileName.left(fileName.size() - ext.size() - 1);
}

QString numberedName(const QString &fileName, int n)
{
    const QString ext = extension(fileName);
    QString name = stem(fileName) + QLatin1Char(' ') + QString::number(n);
    if (!ext.isEmpty())
        name += QLatin1Char('.') + ext;
    return name;
}

bool isTaken(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 || errno != ENOENT;
}

std::optional<QString> uniqueDestination(const QString &path)
{
    if (!isTaken(path))
        return path;
    const QString folder = parentOf(path);
    const QString name = fileNameOf(path);
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString candidate = folder + QLatin1Char('/') + numberedName(name, n);
        if (!isTaken(candidate))
            return candidate;
    }
    return std::nullopt;
}

Result renameToUnique(const QString &from, const QString &wanted)
{
    const QByteArray source = native(from);
    return firstFree(wanted, [&](const QString &candidate) { return renameNoReplace(source, native(candidate)); });
}

Result createUniqueFolder(const QString &wanted)
{
    return firstFree(wanted, [](const QString &candidate) {
        return ::mkdir(native(candidate).constData(), 0777) == 0 ? 0 : errno;
    });
}

Result createTempFolder(const QString &folder)
{
    return hiddenTemp(folder, QStringLiteral("work"),
                      [](const QString &path) { return ::mkdir(native(path).constData(), 0700) == 0 ? 0 : errno; });
}

Result createTempFile(const QString &folder, const QString &name)
{
    return hiddenTemp(folder, name, [](const QString &path) {
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    });
}

namespace {
Result copyInto(const QString &source, const QString &folder, const CopyOptions &options)
{
    struct stat st;
    if (::lstat(native(source).constData(), &st) != 0)
        return {{}, failure(source, errno)};
    if (isSpecial(st))
        return {{}, specialFileError(source)};
    if (S_ISDIR(st.st_mode) && isInside(folder, source))
        return {{}, fileNameOf(source) + QStringLiteral(": cannot copy a folder into itself")};
    struct stat target;
    if (::stat(native(folder).constData(), &target) != 0)
        return {{}, failure(folder, errno)};
    if (!S_ISDIR(target.st_mode))
        return {{}, failure(folder, ENOTDIR)};

    const QString name = fileNameOf(source);
    QByteArray failedAt;
    int copyCode = 0;
    // The temporary name is created by the copy itself (exclusive), so a
    // collision there only means "try another name".
    const Result temp = hiddenTemp(folder, name, [&](const QString &path) {
        failedAt.clear();
        copyCode = copyTree(native(source), native(path), &failedAt, options);
        if (copyCode == EEXIST && failedAt == native(source))
            return EEXIST;
        // Any other failure is reported below, once the name is known.
        return 0;
    });
    if (!temp.ok())
        return temp;
    if (copyCode) {
        removeTree(temp.path);
        return {{}, failure(QFile::decodeName(failedAt), copyCode)};
    }
    const Result placed = renameToUnique(temp.path, folder + QLatin1Char('/') + name);
    if (!placed.ok())
        removeTree(temp.path);
    return placed;
}

} // namespace

Result copyItem(const QString &source, const QString &folder, const std::atomic_bool *cancel)
{
    return copyInto(source, folder, {cancel, false});
}

Result moveItem(const QString &source, const QString &folder, const std::atomic_bool *cancel)
{
    struct stat st;
    if (::lstat(native(source).constData(), &st) != 0)
        return {{}, failure(source, errno)};
    if (isSpecial(st))
        return {{}, specialFileError(source)};
    const QString parent = canonical(parentOf(source));
    if (!parent.isEmpty() && parent == canonical(folder))
        return {source, {}};
    if (S_ISDIR(st.st_mode) && isInside(folder, source))
        return {{}, fileNameOf(source) + QStringLiteral(": cannot move a folder into itself")};
    struct stat target;
    if (::stat(native(folder).constData(), &target) != 0)
        return {{}, failure(folder, errno)};
    if (!S_ISDIR(target.st_mode))
        return {{}, failure(folder, ENOTDIR)};

    const QString wanted = folder + QLatin1Char('/') + fileNameOf(source);
    const QByteArray from = native(source);
    int code = 0;
    const Result renamed = firstFree(
        wanted, [&](const QString &candidate) { return renameNoReplace(from, native(candidate)); }, &code);
    if (renamed.ok() || code != EXDEV)
        return renamed;

    // Another file system: the source goes only once a complete copy
    // carries its final name.
    const Result copied = copyInto(source, folder, {cancel, true});
    if (!copied.ok())
        return copied;
    if (!removeCopied(from, native(copied.path)))
        return {copied.path, fileNameOf(source) + QStringLiteral(": copied, but the original could not be removed")};
    return copied;
}

bool removeTree(const QString &path)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(native(path).toStdString()), ec);
    if (ec)
        qCDebug(lcDropActions) << "could not remove" << path << QString::fromStdString(ec.message());
    return !ec;
}

Result trash(const QString &path)
{
    QFile file(path);
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return {{}, failure(path, errno)};
    if (!file.moveToTrash())
        return {{}, fileNameOf(path) + QStringLiteral(": ") + file.errorString()};
    return {file.fileName(), {}};
}

} // namespace FileOps
