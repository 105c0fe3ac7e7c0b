/*
 * Computes what the widgets show from the arguments alone, plus one constant table of quotes.
 * Numbers that need rounding go through fixed(), and whole counts are truncated by integer
 * division instead. Where a value picks a symbol, colour or unit, the limits are tested in order
 * and the first match wins, so the order of the tests matters. A date becomes a quote in steps:
 * dayOrdinal() numbers the day, quoteIndex() wraps that number into the table, quoteOfTheDay()
 * reads the entry.
 */
#include "WidgetRules.h"

#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace WidgetRules {

QString fixed(double value, int decimals)
{
    // Tested before to_chars so that a NaN with its sign bit set also reads plain "nan".
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // to_chars rounds the exact binary value like glibc's printf and never
    // looks at the locale (the app sets LC_ALL from the environment).
    char buffer[400];
    // The largest double has 309 digits before the point, so with sign and point the buffer leaves
    // room for 89 decimals; a text that does not fit gives an empty string. Exact ties go to the
    // even digit: 2.5 with no decimals is "2".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

double miniBarShare(double value)
{
    // NaN compares false with everything, so without its own test it would pass both limits and be
    // returned.
    if (std::isnan(value) || value >= 1)
        return 1;
    if (value < 0)
        return 0;
    return value;
}

QString clockTime(const QDateTime &now, const QLocale &locale)
{
    return locale.toString(now, QStringLiteral("HH:mm"));
}

QString clockDate(const QDateTime &now, const QLocale &locale)
{
    return locale.toString(now, QStringLiteral("ddd, MMM d"));
}

QString remainingText(qint64 secondsLeft)
{
    // A moment already past counts as "0m left". Otherwise 18180 seconds are 5 full hours and 180
    // seconds over, "5h 3m left", and 3599 seconds are "59m left".
    const qint64 left = std::max<qint64>(0, secondsLeft);
    if (left < 3600)
        return QString::number(left / 60) + QStringLiteral("m left");
    return QString::number(left / 3600) + QStringLiteral("h ") + QString::number((left % 3600) / 60)
        + QStringLiteral("m left");
}

DayProgress dayProgress(const QDateTime &now)
{
    // Both ends are taken in the zone of `now`, so their distance is the day's real length. If the
    // clock jumps from 2 to 3 in the morning, noon is 11 of 23 hours: 0.478, "48%".
    const QTimeZone zone = now.timeZone();
    const QDateTime start = now.date().startOfDay(zone);
    const QDateTime end = now.date().addDays(1).startOfDay(zone);
    // At least one millisecond, because msecsTo() returns 0 for invalid dates and the next line
    // divides by this.
    const qint64 lengthMs = std::max<qint64>(1, start.msecsTo(end));
    const double fraction = std::clamp(double(start.msecsTo(now)) / double(lengthMs), 0.0, 1.0);
    DayProgress p;
    p.fraction = fraction;
    p.percentText = fixed(fraction * 100, 0) + QLatin1Char('%');
    // Whole seconds, truncated toward zero.
    p.remainingText = remainingText(now.msecsTo(end) / 1000);
    return p;
}

QString speakerSymbol(float volume)
{
    // Only exactly zero shows the slashed speaker; 0.01 already shows the plain one.
    if (volume == 0.0f)
        return QStringLiteral("speaker.slash.fill");
    if (volume < 0.33f)
        return QStringLiteral("speaker.fill");
    if (volume < 0.66f)
        return QStringLiteral("speaker.wave.1.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

QString volumePercentText(float volume)
{
    // The service publishes whole percents as n / 100 in float, and
    // n / 100 * 100 lands just below n for some n (53 gives 52.99998): the
    // small allowance keeps the truncation on the percent the system has.
    const float percent = volume * 100.0f + 1e-3f;
    return QString::number(qint64(std::trunc(percent))) + QLatin1Char('%');
}

float volumeDelta(double target, float current)
{
    // The target is narrowed first, so a slider at 0.53 and a float volume of 0.53 differ by
    // exactly 0 and not by the rounding between double and float.
    return float(target) - current;
}

QColor weatherTint(const QString &symbolName)
{
    // Names must match in full; any name not listed gets the slightly transparent white at the
    // end.
    if (symbolName == QLatin1String("sun.max.fill") || symbolName == QLatin1String("cloud.bolt.rain.fill"))
        return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
    if (symbolName == QLatin1String("cloud.sun.fill"))
        return QColor::fromRgbF(1.0f, 0.87f, 0.5f);
    if (symbolName == QLatin1String("cloud.rain.fill"))
        return QColor::fromRgbF(0.35f, 0.65f, 1.0f);
    if (symbolName == QLatin1String("cloud.drizzle.fill") || symbolName == QLatin1String("cloud.snow.fill"))
        return QColor::fromRgbF(0.65f, 0.85f, 1.0f);
    if (symbolName == QLatin1String("cloud.fog.fill"))
        return QColor::fromRgbF(0.7f, 0.7f, 0.72f);
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.9f);
}

QString formatRate(double kbPerSecond)
{
    // Negative rates end here too. The unit is chosen before rounding, so 1023.6 reads "1024
    // KB/s", while 1536 reads "1.5 MB/s".
    if (kbPerSecond < 1)
        return QStringLiteral("0 B/s");
    if (kbPerSecond < 1024)
        return fixed(kbPerSecond, 0) + QStringLiteral(" KB/s");
    return fixed(kbPerSecond / 1024, 1) + QStringLiteral(" MB/s");
}

const QList<Quote> &quotes()
{
    // Built at the first call and shared afterwards. Position and table size decide which day gets
    // which quote, so adding, removing or reordering entries shifts the quotes of other days.
    static const QList<Quote> table = {
        {QStringLiteral("Make each day your masterpiece."), QStringLiteral("John Wooden")},
        {QStringLiteral("Stay hungry, stay foolish."), QStringLiteral("Steve Jobs")},
        {QStringLiteral("Start where you are."), QStringLiteral("Arthur Ashe")},
        {QStringLiteral("Done is better than perfect."), QStringLiteral("Sheryl Sandberg")},
        {QStringLiteral("Be the change you wish to see."), QStringLiteral("Mahatma Gandhi")},
        {QStringLiteral("The only way is through."), QStringLiteral("Robert Frost")},
        {QStringLiteral("Make it simple but significant."), QStringLiteral("Don Draper")},
        {QStringLiteral("If not now, when?"), QStringLiteral("Hillel the Elder")},
        {QStringLiteral("Your time is limited."), QStringLiteral("Steve Jobs")},
        {QStringLiteral("Dream big. Work hard."), QStringLiteral("Unknown")},
        {QStringLiteral("Focus on what matters."), QStringLiteral("Unknown")},
        {QStringLiteral("Small steps. Big goals."), QStringLiteral("Unknown")},
    };
    return table;
}

qint64 dayOrdinal(const QDate &date)
{
    // Julian day 1721426 is 0001-01-01 in the proleptic Gregorian calendar.
    return date.toJulianDay() - 1721426 + 1;
}

int quoteIndex(qint64 ordinal)
{
    const qint64 n = qint64(quotes().size());
    // In C++ the remainder keeps the sign of the left side, and days before year 1 have ordinals
    // of 0 or less. For -1 and twelve quotes: -1, plus 12 is 11, which is a valid index.
    return int(((ordinal % n) + n) % n);
}

Quote quoteOfTheDay(const QDate &date)
{
    // An invalid date has no usable day number, so it gets a fixed entry.
    if (!date.isValid())
        return quotes().first();
    // 0001-01-01 has ordinal 1 and therefore takes index 1, the second quote; ordinal 12 wraps to
    // the first.
    return quotes().at(quoteIndex(dayOrdinal(date)));
}

QString quotedText(const Quote &quote)
{
    return QChar(0x201C) + quote.text + QChar(0x201D);
}

QString authorLine(const Quote &quote)
{
    return QChar(0x2014) + QLatin1Char(' ') + quote.author;
}

QString phaseWord(int phase)
{
    switch (phase) {
    case 1:
        return QStringLiteral("BREAK");
    case 2:
        return QStringLiteral("LONG");
    default:
        return QStringLiteral("WORK");
    }
}

double pomodoroProgress(int secondsRemaining, int durationSeconds)
{
    // Also keeps zero and negative durations away from the division. With 300 of 1500 seconds left
    // the result is 0.8; more seconds left than the duration gives a negative number.
    if (durationSeconds < 1)
        return 0;
    return 1.0 - double(secondsRemaining) / double(durationSeconds);
}

int sessionDotCount(int sessionsBeforeLongBreak)
{
    // A setting of 20 gives 12 dots, and a negative one gives none.
    return std::clamp(sessionsBeforeLongBreak, 0, kMaxSessionDots);
}

QColor loadColor(double share)
{
    // The limits themselves belong to the lower colour: exactly 0.85 is still orange and exactly
    // 0.65 still green.
    if (share > 0.85)
        return QColor::fromRgbF(1.0f, 0.35f, 0.3f);
    if (share > 0.65)
        return QColor::fromRgbF(1.0f, 0.6f, 0.2f);
    return QColor::fromRgbF(0.35f, 0.85f, 0.5f);
}

double cpuShare(double cpuUsage)
{
    return cpuUsage / 100.0;
}

QString cpuText(double cpuUsage)
{
    return fixed(cpuUsage, 0) + QLatin1Char('%');
}

double usedShare(double used, double total)
{
    // The comparison is false for a NaN total as well, so that also gives 0.
    return total > 0 ? used / total : 0.0;
}

QString memText(double memUsedGB)
{
    return fixed(memUsedGB, 1) + QLatin1Char('G');
}

QString diskFreeText(double diskUsedGB, double diskTotalGB)
{
    // Negated so that a NaN total takes this branch too, which a test for zero or less would let
    // through.
    if (!(diskTotalGB > 0))
        return QString(QChar(0x2014));
    const double free = diskTotalGB - diskUsedGB;
    // Less than one G is shown in M so that it does not round to a bare 0 or 1: 99.5 used of 100
    // leaves 0.5, times 1024 is "512M free".
    if (free < 1)
        return fixed(free * 1024, 0) + QStringLiteral("M free");
    return fixed(free, 0) + QStringLiteral("G free");
}

} // namespace WidgetRules
