#include "SettingsStore.h"

#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <stdio.h>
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

// What reading the settings file gave: its bytes, or why there are none.
struct FileRead {
    bool exists = false;
    std::optional<QByteArray> bytes;
    QString problem;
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
        struct stat link {
        };
        // A dangling link still names something that is not ours to replace.
        result.exists = error != ENOENT || ::lstat(native.constData(), &link) == 0;
        result.problem = errnoText(error);
        return result;
    }
    result.exists = true;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
    ::close(fd);
    return result;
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
    load();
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

void SettingsStore::load()
{
    const FileRead file = readBounded(m_path, kMaxFileSize);
    if (!file.exists)
        return;
    QStringList dropped;
    std::optional<std::map<QString, Value>> parsed;
    if (file.bytes)
        parsed = parse(*file.bytes, &dropped);
    if (parsed) {
        m_values = std::move(*parsed);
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
    const QString problem = file.bytes ? QStringLiteral("not a settings file") : file.problem;
    // Keep the unreadable file beside the new one so nothing is lost. A
    // file that was read is copied (the original stays until the first
    // set replaces it); anything else is moved aside without reading it.
    for (const QString &aside : asideNames(m_path)) {
        const bool kept = file.bytes ? writeNew(aside, *file.bytes) : moveAside(m_path, aside);
        if (kept) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("settings file unreadable (%1), starting empty; kept as %2").arg(problem, aside);
            return;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }
    // Nothing may replace a file no copy of which exists.
    m_writeBlocked = true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("settings file unreadable (%1) and cannot be kept aside; starting empty, and changes "
                          "are not saved to %2")
               .arg(problem, m_path);
}

void SettingsStore::write()
{
    if (m_path.isEmpty())
        return;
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
    m_values.insert_or_assign(key, std::move(v));
    write();
}

void SettingsStore::remove(const QString &key)
{
    if (m_values.erase(key))
        write();
}
