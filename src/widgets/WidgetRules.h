#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The arithmetic and texts of the clock, day-progress, volume, network,
// quote, pomodoro and system-monitor widgets, as plain functions. Number
// formats follow C's printf rounding in the C locale whatever the
// process locale is.
namespace WidgetRules {

// `value` with `decimals` digits after the point, printf-rounded.
QString fixed(double value, int decimals);

// Share of a mini bar's width that is filled: 0...1, NaN fills it.
double miniBarShare(double value);

// "HH:mm" and "EEE, MMM d" (as "Tue, Mar 4") in `locale`.
QString clockTime(const QDateTime &now, const QLocale &locale = QLocale());
QString clockDate(const QDateTime &now, const QLocale &locale = QLocale());

struct DayProgress {
    double fraction = 0; // 0...1
    QString percentText; // "50%"
    QString remainingText; // "12h 0m left", "45m left"
};
// How much of `now`'s local day has passed. The day runs from its start
// to the next day's start, so a day with a clock change is 23 or 25 hours.
DayProgress dayProgress(const QDateTime &now);
// "45m left" below an hour, else "5h 3m left".
QString remainingText(qint64 secondsLeft);

// Speaker symbol name for an output volume of 0...1.
QString speakerSymbol(float volume);
// "50%": whole percent, truncated.
QString volumePercentText(float volume);
// The step from `current` to a slider's `target`, in float.
float volumeDelta(double target, float current);

// The colour a weather symbol is drawn in: the icon font has one colour
// per glyph, so each condition gets the tint of its main element.
QColor weatherTint(const QString &symbolName);

// "0 B/s", "12 KB/s", "1.5 MB/s" from KiB per second.
QString formatRate(double kbPerSecond);

struct Quote {
    QString text;
    QString author;
};
// The twelve quotes, in order.
const QList<Quote> &quotes();
// Day number of `date` counted from 0001-01-01 (day 1), proleptic Gregorian.
qint64 dayOrdinal(const QDate &date);
int quoteIndex(qint64 dayOrdinal);
Quote quoteOfTheDay(const QDate &date);
// “text” and "— author".
QString quotedText(const Quote &quote);
QString authorLine(const Quote &quote);

// "WORK", "BREAK", "LONG" for the pomodoro phase (0 work, 1 short, 2 long).
QString phaseWord(int phase);
// 1 - remaining / duration, 0 for a phase shorter than a second.
double pomodoroProgress(int secondsRemaining, int durationSeconds);
// Dots shown for the cycle's sessions; capped so a hand-edited setting
// cannot flood the widget.
int sessionDotCount(int sessionsBeforeLongBreak);
constexpr int kMaxSessionDots = 12;

// Red above 0.85, orange above 0.65, else green.
QColor loadColor(double share);
double cpuShare(double cpuUsage);
QString cpuText(double cpuUsage);
// used / total, 0 while the total is unknown.
double usedShare(double used, double total);
QString memText(double memUsedGB);
// "512M free", "200G free", "—" while the total is unknown.
QString diskFreeText(double diskUsedGB, double diskTotalGB);

} // namespace WidgetRules
