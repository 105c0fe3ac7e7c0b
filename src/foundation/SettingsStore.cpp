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

#include <cmath>
#include <limits>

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

std::optional<std::map<QString, SettingsStore::Value>> SettingsStore::parse(const QByteArray &bytes)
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
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QJsonObject typed = it.value().toObject();
        if (typed.size() != 1)
            return std::nullopt;
        const QString type = typed.begin().key();
        const QJsonValue v = typed.begin().value();
        if (type == kBool && v.isBool()) {
            values.emplace(it.key(), v.toBool());
        } else if (type == kInt && v.isString()) {
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            values.emplace(it.key(), n);
        } else if (type == kDouble) {
            const auto d = decodeDouble(v);
            if (!d)
                return std::nullopt;
            values.emplace(it.key(), *d);
        } else if (type == kString && v.isString()) {
            values.emplace(it.key(), v.toString());
        } else if (type == kData && v.isString()) {
            const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return std::nullopt;
            values.emplace(it.key(), *decoded);
        } else {
            return std::nullopt;
        }
    }
    return values;
}

void SettingsStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    std::optional<std::map<QString, Value>> parsed;
    if (file.open(QIODevice::ReadOnly))
        parsed = parse(file.readAll());
    if (parsed) {
        m_values = std::move(*parsed);
        return;
    }
    // Keep the unreadable file beside the new one so nothing is lost; the
    // original itself stays until the first set replaces it.
    QString aside = m_path + QStringLiteral(".corrupt");
    if (QFile::exists(aside))
        aside += QLatin1Char('.') + QString::number(QDateTime::currentSecsSinceEpoch());
    QFile::copy(m_path, aside);
    qCWarning(lcSettings).noquote() << "settings file unreadable, starting empty; kept as" << aside;
}

void SettingsStore::write()
{
    if (m_path.isEmpty())
        return;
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
