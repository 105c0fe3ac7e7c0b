/*
 * Hands the functions of WidgetRules and the symbol font on to QML. The object keeps no state of
 * its own: nearly every method forwards its arguments and returns the result, so a rule is changed
 * in WidgetRules and not here. The constructor has to load the symbol font, because the glyphs
 * returned later are drawn with it.
 */
#include "WidgetFormats.h"

#include "SymbolFont.h"
#include "Symbols.h"
#include "WidgetRules.h"

#include <QFontDatabase>

WidgetFormats::WidgetFormats(QObject *parent)
    : QObject(parent)
{
    SymbolFont::ensureLoaded();
}

QString WidgetFormats::symbolFontFamily() const
{
    return Symbols::fontFamily();
}

QString WidgetFormats::monospaceFamily() const
{
    // Asks the platform for its fixed-width font. The property is CONSTANT, so bindings do not
    // follow a later change of that font.
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString WidgetFormats::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}

double WidgetFormats::miniBarShare(double value) const
{
    return WidgetRules::miniBarShare(value);
}

QString WidgetFormats::clockTime(const QDateTime &now) const
{
    // No locale is passed, so the default argument applies: QLocale() as it stands at the time of
    // the call. The same goes for clockDate().
    return WidgetRules::clockTime(now);
}

QString WidgetFormats::clockDate(const QDateTime &now) const
{
    return WidgetRules::clockDate(now);
}

double WidgetFormats::dayFraction(const QDateTime &now) const
{
    // This and the next two methods each compute the whole DayProgress and return one field, so
    // they agree with each other only when given the same `now`.
    return WidgetRules::dayProgress(now).fraction;
}

QString WidgetFormats::dayPercentText(const QDateTime &now) const
{
    return WidgetRules::dayProgress(now).percentText;
}

QString WidgetFormats::dayRemainingText(const QDateTime &now) const
{
    return WidgetRules::dayProgress(now).remainingText;
}

QString WidgetFormats::speakerSymbol(float volume) const
{
    return WidgetRules::speakerSymbol(volume);
}

QString WidgetFormats::volumePercentText(float volume) const
{
    return WidgetRules::volumePercentText(volume);
}

float WidgetFormats::volumeDelta(double target, float current) const
{
    return WidgetRules::volumeDelta(target, current);
}

QColor WidgetFormats::weatherTint(const QString &symbolName) const
{
    return WidgetRules::weatherTint(symbolName);
}

QString WidgetFormats::formatRate(double kbPerSecond) const
{
    return WidgetRules::formatRate(kbPerSecond);
}

QString WidgetFormats::quoteText() const
{
    // The date is read at the call, not passed in. quoteAuthorLine() repeats the same lookup,
    // which gives the same quote for the whole of a local day.
    return WidgetRules::quotedText(WidgetRules::quoteOfTheDay(QDate::currentDate()));
}

QString WidgetFormats::quoteAuthorLine() const
{
    return WidgetRules::authorLine(WidgetRules::quoteOfTheDay(QDate::currentDate()));
}

QString WidgetFormats::phaseWord(int phase) const
{
    return WidgetRules::phaseWord(phase);
}

double WidgetFormats::pomodoroProgress(int secondsRemaining, int durationSeconds) const
{
    return WidgetRules::pomodoroProgress(secondsRemaining, durationSeconds);
}

int WidgetFormats::sessionDotCount(int sessionsBeforeLongBreak) const
{
    return WidgetRules::sessionDotCount(sessionsBeforeLongBreak);
}

QString WidgetFormats::playPauseSymbol(bool isRunning) const
{
    // The symbol is the opposite of the current state: a running timer gets the pause symbol.
    return isRunning ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QColor WidgetFormats::loadColor(double share) const
{
    return WidgetRules::loadColor(share);
}

double WidgetFormats::cpuShare(double cpuUsage) const
{
    // Brings a percent to the scale loadColor() works on: 90 becomes 0.9, which is above its limit
    // for red.
    return WidgetRules::cpuShare(cpuUsage);
}

QString WidgetFormats::cpuText(double cpuUsage) const
{
    return WidgetRules::cpuText(cpuUsage);
}

double WidgetFormats::usedShare(double used, double total) const
{
    return WidgetRules::usedShare(used, total);
}

QString WidgetFormats::memText(double memUsedGB) const
{
    return WidgetRules::memText(memUsedGB);
}

QString WidgetFormats::diskFreeText(double diskUsedGB, double diskTotalGB) const
{
    return WidgetRules::diskFreeText(diskUsedGB, diskTotalGB);
}
