/*
 * Declares the QML singleton from which widget views take their texts, shares, colours and symbol
 * names. Apart from the quotes and the two font families, each result depends on the arguments
 * passed, so a binding updates when one of its arguments changes.
 */
#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Text and number rules the widget views bind to (see WidgetRules), and
// the symbol font, so QML computes nothing itself.
class WidgetFormats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString symbolFontFamily READ symbolFontFamily CONSTANT)
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)
public:
    explicit WidgetFormats(QObject *parent = nullptr);

    QString symbolFontFamily() const;
    QString monospaceFamily() const;
    Q_INVOKABLE QString glyph(const QString &symbolName) const;

    // Always within 0...1, whatever the input: 1.7 gives 1 and -0.2 gives 0.
    Q_INVOKABLE double miniBarShare(double value) const;

    Q_INVOKABLE QString clockTime(const QDateTime &now) const;
    Q_INVOKABLE QString clockDate(const QDateTime &now) const;
    // Three views of one calculation: noon on a 24-hour day gives 0.5, "50%" and "12h 0m left".
    Q_INVOKABLE double dayFraction(const QDateTime &now) const;
    Q_INVOKABLE QString dayPercentText(const QDateTime &now) const;
    Q_INVOKABLE QString dayRemainingText(const QDateTime &now) const;

    // Volumes are fractions, not percents: 0.5 gives "speaker.wave.1.fill" and "50%".
    Q_INVOKABLE QString speakerSymbol(float volume) const;
    Q_INVOKABLE QString volumePercentText(float volume) const;
    Q_INVOKABLE float volumeDelta(double target, float current) const;
    Q_INVOKABLE QColor weatherTint(const QString &symbolName) const;
    Q_INVOKABLE QString formatRate(double kbPerSecond) const;

    Q_INVOKABLE QString quoteText() const;
    Q_INVOKABLE QString quoteAuthorLine() const;

    // A phase number other than 1 or 2 reads as "WORK".
    Q_INVOKABLE QString phaseWord(int phase) const;
    Q_INVOKABLE double pomodoroProgress(int secondsRemaining, int durationSeconds) const;
    Q_INVOKABLE int sessionDotCount(int sessionsBeforeLongBreak) const;
    Q_INVOKABLE QString playPauseSymbol(bool isRunning) const;

    Q_INVOKABLE QColor loadColor(double share) const;
    // Takes a percent, whereas usedShare() divides two amounts in the same unit.
    Q_INVOKABLE double cpuShare(double cpuUsage) const;
    Q_INVOKABLE QString cpuText(double cpuUsage) const;
    Q_INVOKABLE double usedShare(double used, double total) const;
    Q_INVOKABLE QString memText(double memUsedGB) const;
    Q_INVOKABLE QString diskFreeText(double diskUsedGB, double diskTotalGB) const;
};
