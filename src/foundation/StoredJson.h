#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// The codec shared by every JSON record kept in the settings store:
// time points as seconds since 2001-01-01 00:00:00 UTC, UUIDs as
// upper-case 36-character text, compact output, absent members left out.
namespace StoredJson {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr qint64 kReferenceEpochOffset = 978'307'200;

// The widest time read, about 274,000 years either side: far inside
// what QDateTime and 64-bit milliseconds hold.
inline constexpr double kMaxReferenceSeconds = 8.64e12;

double toReferenceSeconds(const QDateTime &t);
// An invalid QDateTime for a number that is not finite or out of range.
QDateTime fromReferenceSeconds(double seconds);

QString uuidText(const QUuid &id);
// 8-4-4-4-12 hexadecimal digits, either case, nothing around them.
std::optional<QUuid> parseUuid(const QString &text);

QByteArray compact(const QJsonObject &object);
QByteArray compact(const QJsonArray &array);
std::optional<QJsonObject> parseObject(const QByteArray &bytes);
std::optional<QJsonArray> parseArray(const QByteArray &bytes);

// Strict member reads: absent or of another JSON type gives nothing.
std::optional<QString> string(const QJsonObject &o, const QString &key);
std::optional<double> number(const QJsonObject &o, const QString &key);
// A JSON number with no fractional part that fits in 64 bits.
std::optional<qint64> integer(const QJsonObject &o, const QString &key);
std::optional<bool> boolean(const QJsonObject &o, const QString &key);
std::optional<QUuid> uuid(const QJsonObject &o, const QString &key);
// Reference seconds; a number out of range reads as absent.
std::optional<QDateTime> date(const QJsonObject &o, const QString &key);

// Writers that leave absent values out.
void putDate(QJsonObject &o, const QString &key, const std::optional<QDateTime> &t);
void putString(QJsonObject &o, const QString &key, const std::optional<QString> &s);

} // namespace StoredJson
