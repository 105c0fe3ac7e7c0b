/*
 * Converts dates, UUIDs and JSON containers to and from the form kept in the store. Reading takes
 * two steps: bytes become an object or array, then one typed reader per member gives nullopt, not
 * a default, when the member is absent or of another type. The UUID and date readers build on the
 * string and number readers and add their own range or format check.
 */
#include "StoredJson.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace StoredJson {

double toReferenceSeconds(const QDateTime &t)
{
    // The offset is taken off in whole milliseconds, before the division, so it costs no
    // precision: 978307201500 ms less 978307200000 leaves 1500, which gives 1.5.
    return double(t.toMSecsSinceEpoch() - kReferenceEpochOffset * 1000) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Beyond this the milliseconds would not fit in 64 bits: no time.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxReferenceSeconds)
        return {};
    // Rounded because a decimal fraction is seldom exact in binary: 1.005 * 1000 comes out just
    // under 1005, and truncation would lose a millisecond.
    const double ms = std::round(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(qint64(ms) + kReferenceEpochOffset * 1000, Qt::UTC);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString &text)
{
    // \z matches only at the very end, whereas $ would also let a trailing newline through.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QJsonArray> parseArray(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

std::optional<QString> string(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<double> number(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> integer(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Up to 9.0e15, just below 2^53, a double holds each whole number exactly; beyond 2^53
    // neighbouring integers run together.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return v.toInteger();
}

std::optional<bool> boolean(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QUuid> uuid(const QJsonObject &o, const QString &key)
{
    const auto s = string(o, key);
    if (!s)
        return std::nullopt;
    return parseUuid(*s);
}

std::optional<QDateTime> date(const QJsonObject &o, const QString &key)
{
    const auto n = number(o, key);
    if (!n)
        return std::nullopt;
    const QDateTime t = fromReferenceSeconds(*n);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

void putDate(QJsonObject &o, const QString &key, const std::optional<QDateTime> &t)
{
    // An invalid time is skipped like an absent one. Skipping does not remove a value already
    // stored under the key.
    if (t && t->isValid())
        o.insert(key, toReferenceSeconds(*t));
}

void putString(QJsonObject &o, const QString &key, const std::optional<QString> &s)
{
    if (s)
        o.insert(key, *s);
}

} // namespace StoredJson
