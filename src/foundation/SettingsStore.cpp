#include "SettingsStore.h"

#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// File form: {"version":1,"values":{"key":{"bool":true},"n":{"int":3},
// "w":{"double":200},"s":{"string":"x"},"d":{"data":"<base64>"}}}
// Each value carries its type, because JSON alone folds 3 and 3.0 together.
namespace {
const auto kVersion = QStringLiteral("version");
const auto kValues = QStringLiteral("values");
const auto kBool = QStringLiteral("bool");
const auto kInt = QStringLiteral("int");
const auto kDouble = QStringLiteral("double");
const auto kString = QStringLiteral("string");
const auto kData = QStringLiteral("data");

QJsonValue encodeDouble(double d)
{
    // JSON has no NaN or infinity; keep them as text so nothing is lost.
    if (std::isfinite(d))
        return d;
    if (std::isnan(d))
        return QStringLiteral("nan");
    return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
}

std::optional<double> decodeDouble(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    const QString s = v.toString();
    if (s == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (s == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

using FileIdentity = SettingsStore::FileIdentity;

FileIdentity identityFrom(const struct stat &st)
{
    return {true,
            quint64(st.st_dev),
            quint64(st.st_ino),
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}

// What stands at `path` now; a dangling link counts as something.
FileIdentity identityAt(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(native.constData(), &st) == 0 || ::lstat(native.constData(), &st) == 0)
        return identityFrom(st);
    return {};
}

// What reading the settings file gave: its bytes, or why there are none.
struct FileRead {
    bool exists = false;
    std::optional<QByteArray> bytes;
    QString problem;
    // Taken before reading, so a change while reading shows next time.
    FileIdentity identity;
    // The regular file that was read, left open for the caller.
    int fd = -1;
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads only a regular file of bounded size: a FIFO would block the
// caller and a device may never end. O_NONBLOCK keeps the open itself
// from waiting on a FIFO.
FileRead readBounded(const QString &path, qint64 limit)
{
    FileRead result;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        result.identity = identityAt(path);
        // A dangling link still names something that is not ours to replace;
        // a file where a folder should be leaves room for nothing.
        result.exists = (error != ENOENT && error != ENOTDIR) || result.identity.exists;
        result.problem = errnoText(error);
        return result;
    }
    result.exists = true;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0) {
        result.problem = errnoText(errno);
        result.identity = identityAt(path);
    } else if (result.identity = identityFrom(st); !S_ISREG(st.st_mode)) {
        result.problem = QStringLiteral("not a regular file");
    } else if (st.st_size > limit) {
        result.problem = QStringLiteral("larger than %1 bytes").arg(limit);
    } else {
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result.problem = errnoText(errno);
                break;
            }
            if (n == 0) {
                result.bytes = bytes;
                break;
            }
            bytes.append(buffer, n);
            if (bytes.size() > limit) {
                result.problem = QStringLiteral("larger than %1 bytes").arg(limit);
                break;
            }
        }
    }
    if (result.bytes)
        result.fd = fd;
    else
        ::close(fd);
    return result;
}

// Equal values, where a NaN equals a NaN and 0 differs from -0, as
// they do once written.
bool sameValue(const SettingsStore::Value &a, const SettingsStore::Value &b)
{
    const double *x = std::get_if<double>(&a);
    const double *y = std::get_if<double>(&b);
    if (x && y)
        return (std::isnan(*x) && std::isnan(*y)) || (*x == *y && std::signbit(*x) == std::signbit(*y));
    return a == b;
}

// Names beside `path` for an unreadable file, first choice first.
QStringList asideNames(const QString &path)
{
    const QString base = path + QStringLiteral(".corrupt");
    const QString stamped = base + QLatin1Char('.') + QString::number(QDateTime::currentSecsSinceEpoch());
    QStringList names{base, stamped};
    for (int i = 1; i < 10; ++i)
        names << stamped + QLatin1Char('-') + QString::number(i);
    return names;
}

// A new file holding `bytes`, never replacing one that exists.
bool writeNew(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok)
        ::unlink(native.constData());
    return ok;
}

// Moves whatever `from` names (a FIFO, a device, a link) to `to`, never
// replacing what is there, and without reading it.
bool moveAside(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without no-replace renames: a second link, then unlink.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    return ::unlink(source.constData()) == 0;
}
} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const QString &path)
    : m_path(path)
{
    refresh(Refresh::Load);
}

SettingsStore::~SettingsStore()
{
    if (m_seenFd >= 0)
        ::close(m_seenFd);
}

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/brimlet/settings.json");
}

QByteArray SettingsStore::serialize(const std::map<QString, Value> &values)
{
    QJsonObject out;
    for (const auto &[key, value] : values) {
        QJsonObject typed;
        std::visit(
            [&typed](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>)
                    typed.insert(kBool, v);
                else if constexpr (std::is_same_v<T, qint64>)
                    typed.insert(kInt, QString::number(v)); // exact beyond 2^53
                else if constexpr (std::is_same_v<T, double>)
                    typed.insert(kDouble, encodeDouble(v));
                else if constexpr (std::is_same_v<T, QString>)
                    typed.insert(kString, v);
                else
                    typed.insert(kData, QString::fromLatin1(v.toBase64()));
            },
            value);
        out.insert(key, typed);
    }
    QJsonObject root;
    root.insert(kVersion, 1);
    root.insert(kValues, out);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<std::map<QString, SettingsStore::Value>> SettingsStore::parse(const QByteArray &bytes,
                                                                            QStringList *dropped)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (root.value(kVersion).toInt(-1) != 1 || !root.value(kValues).isObject())
        return std::nullopt;

    std::map<QString, Value> values;
    const QJsonObject stored = root.value(kValues).toObject();
    // One unreadable value costs only itself.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (auto v = decodeValue(it.value()))
            values.emplace(it.key(), std::move(*v));
        else if (dropped)
            dropped->append(it.key());
    }
    return values;
}

std::optional<SettingsStore::Value> SettingsStore::decodeValue(const QJsonValue &stored)
{
    const QJsonObject typed = stored.toObject();
    if (typed.size() != 1)
        return std::nullopt;
    const QString type = typed.begin().key();
    const QJsonValue v = typed.begin().value();
    if (type == kBool && v.isBool())
        return v.toBool();
    if (type == kInt && v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return n;
    }
    if (type == kDouble) {
        if (const auto d = decodeDouble(v))
            return *d;
        return std::nullopt;
    }
    if (type == kString && v.isString())
        return v.toString();
    if (type == kData && v.isString()) {
        if (auto decoded =
                QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors))
            return *decoded;
    }
    return std::nullopt;
}

void SettingsStore::remember(const FileIdentity &seen, int fd)
{
    if (m_seenFd >= 0)
        ::close(m_seenFd);
    m_seen = seen;
    m_seenFd = fd;
}

// Takes in the file as it is now. On a load the store is empty; before a
// write or on a reload it already holds values, and a file that cannot be
// read never costs one of them.
void SettingsStore::refresh(Refresh mode)
{
    if (mode != Refresh::Load && identityAt(m_path) == m_seen)
        return;
    FileRead file = readBounded(m_path, kMaxFileSize);
    if (!file.exists) {
        // Gone: what is in memory is all there is, and the next write
        // puts it back.
        remember({}, -1);
        m_writeBlocked = false;
        return;
    }
    QStringList dropped;
    std::optional<std::map<QString, Value>> parsed;
    if (file.bytes)
        parsed = parse(*file.bytes, &dropped);
    if (parsed) {
        // A value that cannot be read keeps what this store knew of it.
        for (const QString &key : std::as_const(dropped)) {
            if (const auto known = m_values.find(key); known != m_values.end())
                parsed->insert(*known);
        }
        m_values = std::move(*parsed);
        for (const auto &[key, v] : m_unsaved) {
            if (v)
                m_values.insert_or_assign(key, *v);
            else
                m_values.erase(key);
        }
        m_writeBlocked = false;
        remember(file.identity, file.fd);
        if (!dropped.isEmpty()) {
            // The next write leaves them out: a copy keeps them.
            QString kept;
            for (const QString &aside : asideNames(m_path)) {
                if (writeNew(aside, *file.bytes)) {
                    kept = aside;
                    break;
                }
                if (errno != EEXIST)
                    break;
            }
            qCWarning(lcSettings).noquote() << QStringLiteral("settings values unreadable, left out: %1; %2")
                                                   .arg(dropped.join(QStringLiteral(", ")),
                                                        kept.isEmpty() ? QStringLiteral("the file could not be copied")
                                                                       : QStringLiteral("kept as ") + kept);
        }
        return;
    }
    if (mode == Refresh::Reload) {
        // Nothing is replaced yet: the next write keeps the file aside.
        if (file.fd >= 0)
            ::close(file.fd);
        return;
    }
    const QString problem = file.bytes ? QStringLiteral("not a settings file") : file.problem;
    const QString start =
        mode == Refresh::Load ? QStringLiteral("starting empty") : QStringLiteral("keeping the values in memory");
    // Keep the unreadable file beside the new one so nothing is lost. A
    // file that was read is copied (the original stays until the next
    // write replaces it); anything else is moved aside without reading it.
    for (const QString &aside : asideNames(m_path)) {
        const bool kept = file.bytes ? writeNew(aside, *file.bytes) : moveAside(m_path, aside);
        if (kept) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("settings file unreadable (%1), %2; kept as %3").arg(problem, start, aside);
            m_writeBlocked = false;
            if (file.bytes)
                remember(file.identity, file.fd);
            else
                remember(identityAt(m_path), -1);
            return;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    // Nothing may replace a file no copy of which exists.
    m_writeBlocked = true;
    remember(file.identity, file.fd);
    qCWarning(lcSettings).noquote() << QStringLiteral(
                                           "settings file unreadable (%1) and cannot be kept aside; %2, and changes "
                                           "are not saved to %3")
                                           .arg(problem, start, m_path);
}

namespace {
// The keys whose values differ between two maps, both sorted by key.
QSet<QString> differingKeys(const std::map<QString, SettingsStore::Value> &before,
                            const std::map<QString, SettingsStore::Value> &after)
{
    QSet<QString> keys;
    auto was = before.begin();
    auto now = after.begin();
    // Both maps are sorted by key: one walk finds every difference.
    while (was != before.end() || now != after.end()) {
        if (now == after.end() || (was != before.end() && was->first < now->first)) {
            keys << was->first;
            ++was;
        } else if (was == before.end() || now->first < was->first) {
            keys << now->first;
            ++now;
        } else {
            if (!sameValue(was->second, now->second))
                keys << now->first;
            ++was;
            ++now;
        }
    }
    return keys;
}
} // namespace

QStringList SettingsStore::reload()
{
    QSet<QString> keys = std::exchange(m_takenIn, {});
    if (!m_path.isEmpty() && identityAt(m_path) != m_seen) {
        const std::map<QString, Value> before = m_values;
        refresh(Refresh::Reload);
        keys.unite(differingKeys(before, m_values));
    }
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

namespace {
// Takes the lock on `fd`: flock on the whole file, entered through a
// turnstile (a lock on its first byte) so that a peer writing without
// pause cannot take the lock back before a woken waiter gets to it. The
// turnstile is held only until the lock is ours. Returns 0 or an errno.
int takeLock(int fd, bool block)
{
    struct flock turnstile {
    };
    turnstile.l_type = F_WRLCK;
    turnstile.l_whence = SEEK_SET;
    turnstile.l_len = 1;
    int r;
    do
        r = ::fcntl(fd, block ? F_OFD_SETLKW : F_OFD_SETLK, &turnstile);
    while (r != 0 && errno == EINTR);
    if (r != 0 && (errno == EAGAIN || errno == EACCES))
        return EWOULDBLOCK;
    // A file system without such locks still has flock.
    const bool turned = r == 0;
    do
        r = ::flock(fd, LOCK_EX | (block ? 0 : LOCK_NB));
    while (r != 0 && errno == EINTR);
    const int error = r == 0 ? 0 : errno;
    if (turned) {
        turnstile.l_type = F_UNLCK;
        ::fcntl(fd, F_OFD_SETLK, &turnstile);
    }
    return error;
}

} // namespace

// A wait for the lock, shared between the store and the waiting thread.
struct SettingsLockWait {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int error = 0;
    // The store stopped waiting: the thread closes the descriptor.
    bool abandoned = false;
};

namespace {
enum class LockResult { Locked, Failed, TimedOut };

// Waits for the lock on `fd` at most `bound`, on a thread of its own so
// the wait can end at the bound; a wait that outlives it lets go of the
// lock as soon as it has it.
LockResult waitForLock(int fd, std::chrono::milliseconds bound, std::shared_ptr<SettingsLockWait> &wait)
{
    wait = std::make_shared<SettingsLockWait>();
    std::thread([fd, wait = wait] {
        const int error = takeLock(fd, true);
        const std::lock_guard guard(wait->mutex);
        wait->finished = true;
        wait->error = error;
        if (wait->abandoned)
            ::close(fd);
        wait->done.notify_one();
    }).detach();
    std::unique_lock guard(wait->mutex);
    if (wait->done.wait_for(guard, bound, [&] { return wait->finished; }))
        return wait->error == 0 ? LockResult::Locked : LockResult::Failed;
    wait->abandoned = true;
    return LockResult::TimedOut;
}
} // namespace

// An exclusive lock on "<path>.lock" (the settings file itself is replaced
// by each write, so it cannot carry the lock). Returns the descriptor
// whose closing releases it, or -1 when the write goes ahead unlocked.
int SettingsStore::lockFile()
{
    const QString lockPath = m_path + QStringLiteral(".lock");
    const QByteArray native = QFile::encodeName(lockPath);
    const int flags = O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(m_path).absolutePath()))
        fd = ::open(native.constData(), flags, 0600);
    if (fd < 0)
        return -1; // the write says what is wrong with the folder
    const int error = takeLock(fd, false);
    if (error == 0) {
        m_abandonedWait.reset();
        return fd;
    }
    // A file system without locks, or a peer that has not let go since
    // the last wait ran out: the panel must not freeze on either.
    bool stillHeld = false;
    if (m_abandonedWait) {
        const std::lock_guard guard(m_abandonedWait->mutex);
        stillHeld = !m_abandonedWait->finished;
    }
    if (error != EWOULDBLOCK || stillHeld) {
        ::close(fd);
        return -1;
    }
    QElapsedTimer waited;
    waited.start();
    switch (waitForLock(fd, std::chrono::milliseconds(kLockWaitMs), m_abandonedWait)) {
    case LockResult::Locked:
        m_abandonedWait.reset();
        return fd;
    case LockResult::Failed:
        m_abandonedWait.reset();
        ::close(fd);
        return -1;
    case LockResult::TimedOut:
        break; // the waiting thread now owns `fd`
    }
    qCWarning(lcSettings).noquote() << QStringLiteral(
                                           "another process has held %1 for %2 ms; writing settings without it")
                                           .arg(lockPath)
                                           .arg(waited.elapsed());
    return -1;
}

void SettingsStore::change(const QString &key, const std::optional<Value> &v)
{
    if (m_path.isEmpty()) {
        if (v)
            m_values.insert_or_assign(key, *v);
        else
            m_values.erase(key);
        return;
    }
    const int lock = lockFile();
    // Apply the one change to what the file holds now. What others changed
    // is named by the next reload, though this write leaves the file as
    // this store has seen it.
    const std::map<QString, Value> before = m_values;
    refresh(Refresh::BeforeWrite);
    m_takenIn.unite(differingKeys(before, m_values));
    bool changed = true;
    if (v)
        m_values.insert_or_assign(key, *v);
    else
        changed = m_values.erase(key) != 0;
    if (changed) {
        m_unsaved.insert_or_assign(key, v);
        write();
    }
    if (lock >= 0)
        ::close(lock);
}

void SettingsStore::rememberFileAsWritten()
{
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {
    };
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        remember(identityFrom(st), fd);
        return;
    }
    if (fd >= 0)
        ::close(fd);
    remember(identityAt(m_path), -1);
}

void SettingsStore::write()
{
    if (m_writeBlocked) {
        m_lastWriteOk = false;
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        file.write(serialize(m_values));
        ok = file.commit();
    }
    if (!ok && m_lastWriteOk)
        qCWarning(lcSettings).noquote() << "cannot write settings to" << m_path << ':' << file.errorString();
    m_lastWriteOk = ok;
    if (ok) {
        m_unsaved.clear();
        rememberFileAsWritten();
    }
}

bool SettingsStore::contains(const QString &key) const
{
    return m_values.count(key) != 0;
}

std::optional<SettingsStore::Value> SettingsStore::value(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

template<typename T>
static std::optional<T> typed(const std::map<QString, SettingsStore::Value> &values, const QString &key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    if (const T *v = std::get_if<T>(&it->second))
        return *v;
    return std::nullopt;
}

std::optional<bool> SettingsStore::boolValue(const QString &key) const
{
    return typed<bool>(m_values, key);
}

std::optional<double> SettingsStore::number(const QString &key) const
{
    if (const auto i = typed<qint64>(m_values, key))
        return double(*i);
    return typed<double>(m_values, key);
}

std::optional<qint64> SettingsStore::integer(const QString &key) const
{
    return typed<qint64>(m_values, key);
}

std::optional<QString> SettingsStore::string(const QString &key) const
{
    return typed<QString>(m_values, key);
}

std::optional<QByteArray> SettingsStore::data(const QString &key) const
{
    return typed<QByteArray>(m_values, key);
}

static std::optional<qint64> truncated(double d)
{
    // Out of range or not a number: nothing sensible converts.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        return std::nullopt;
    return qint64(d);
}

std::optional<qint64> SettingsStore::integerReading(const QString &key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (const auto *i = std::get_if<qint64>(&*v))
        return *i;
    if (const auto *d = std::get_if<double>(&*v))
        return truncated(*d);
    if (const auto *b = std::get_if<bool>(&*v))
        return *b ? 1 : 0;
    if (const auto *s = std::get_if<QString>(&*v)) {
        const QString t = s->trimmed();
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        if (ok)
            return truncated(d);
    }
    return std::nullopt;
}

std::optional<QString> SettingsStore::textReading(const QString &key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (const auto *s = std::get_if<QString>(&*v))
        return *s;
    if (const auto *i = std::get_if<qint64>(&*v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&*v))
        return QString::number(*d, 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

void SettingsStore::set(const QString &key, Value v)
{
    change(key, std::move(v));
}

void SettingsStore::remove(const QString &key)
{
    change(key, std::nullopt);
}
