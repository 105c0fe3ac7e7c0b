/*
 * Reduces the weather service's JSON to three strings for display: temperature, condition and
 * symbol name. parse is strict about the outer structure and gives nothing when it is wrong, but
 * replaces each unusable field with a default of its own. The weather code travels as text through
 * parseCode and then symbolForCode, and both have an answer for every input.
 */
#include "WeatherReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace WeatherReading {

namespace {
constexpr qint64 kDefaultCode = 113;

// The array if every element is an object, else nothing.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue &v)
{
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    // One element of another type rejects the whole array, even though parse reads only the first.
    // An empty array passes, so callers must test for it before calling first().
    for (const QJsonValue &e : a) {
        if (!e.isObject())
            return std::nullopt;
    }
    return a;
}
} // namespace

qint64 parseCode(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return kDefaultCode;
    // Magnitude up to 2^63, which only a negative number may reach.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return kDefaultCode;
        const quint64 digit = c - u'0';
        // Tests for overflow before multiplying. With magnitude 922337203685477580, a next digit
        // of 8 is refused for a positive number, whose limit ends in 807, but accepted after a
        // minus, where the limit ends in 808.
        if (magnitude > (limit - digit) / 10)
            return kDefaultCode;
        magnitude = magnitude * 10 + digit;
    }
    // A magnitude of 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (negative)
        return magnitude == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                            : -qint64(magnitude);
    return qint64(magnitude);
}

QString symbolForCode(qint64 code)
{
    // Both ends are included. The cases below do not overlap, and codes between them, such as 284
    // or 380, fall through to the plain cloud at the end.
    auto in = [code](qint64 lo, qint64 hi) { return code >= lo && code <= hi; };
    if (code == 113)
        return QStringLiteral("sun.max.fill");
    if (code == 116)
        return QStringLiteral("cloud.sun.fill");
    if (code == 119 || code == 122)
        return QStringLiteral("cloud.fill");
    if (code == 143 || code == 248 || code == 260)
        return QStringLiteral("cloud.fog.fill");
    if (in(200, 232))
        return QStringLiteral("cloud.bolt.rain.fill");
    if (in(263, 281))
        return QStringLiteral("cloud.drizzle.fill");
    if (in(293, 321))
        return QStringLiteral("cloud.rain.fill");
    if (in(323, 377))
        return QStringLiteral("cloud.snow.fill");
    if (in(386, 395))
        return QStringLiteral("cloud.bolt.rain.fill");
    return QStringLiteral("cloud.fill");
}

std::optional<Reading> parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const auto conditions = arrayOfObjects(doc.object().value(QStringLiteral("current_condition")));
    if (!conditions || conditions->isEmpty())
        return std::nullopt;
    const QJsonObject c = conditions->first().toObject();

    const QJsonValue temp = c.value(QStringLiteral("temp_C"));
    const QString temperature = temp.isString() ? temp.toString() : QStringLiteral("?");

    QString condition = QStringLiteral("Unknown");
    const auto descriptions = arrayOfObjects(c.value(QStringLiteral("weatherDesc")));
    if (descriptions && !descriptions->isEmpty()) {
        const QJsonValue value = descriptions->first().toObject().value(QStringLiteral("value"));
        if (value.isString())
            condition = value.toString();
    }

    const QJsonValue codeValue = c.value(QStringLiteral("weatherCode"));
    // Only a string is read as a code: "116" gives cloud.sun.fill, while a bare 116 takes the
    // default and gives sun.max.fill.
    const qint64 code = codeValue.isString() ? parseCode(codeValue.toString()) : kDefaultCode;

    return Reading{temperature + QStringLiteral("°"), condition, symbolForCode(code)};
}

} // namespace WeatherReading
