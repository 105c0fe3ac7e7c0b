#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class Notifier;
class SettingsStore;

namespace Pomodoro {
Q_NAMESPACE
// The phases in their cycle order. Never stored.
enum class PomodoroPhase { work, shortBreak, longBreak };
Q_ENUM_NS(PomodoroPhase)
} // namespace Pomodoro
using PomodoroPhase = Pomodoro::PomodoroPhase;

// "work", "shortBreak", "longBreak"
QString phaseName(PomodoroPhase phase);

// The pomodoro timer: work, short breaks, and a long break after a number
// of finished work phases, counted down one tick a second while running.
// Every phase change posts a notification. The four settings are read
// once from "pomodoro_settings_v1".
class PomodoroService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Pomodoro::PomodoroPhase phase READ phase NOTIFY phaseChanged)
    // Seconds left in the phase.
    Q_PROPERTY(int secondsRemaining READ secondsRemaining NOTIFY secondsRemainingChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    // Work phases finished since the last long break or reset.
    Q_PROPERTY(int sessionsCompleted READ sessionsCompleted NOTIFY sessionsCompletedChanged)
    // Phase lengths in minutes.
    Q_PROPERTY(int workMinutes READ workMinutes NOTIFY workMinutesChanged)
    Q_PROPERTY(int shortBreakMinutes READ shortBreakMinutes NOTIFY shortBreakMinutesChanged)
    Q_PROPERTY(int longBreakMinutes READ longBreakMinutes NOTIFY longBreakMinutesChanged)
    Q_PROPERTY(int sessionsBeforeLongBreak READ sessionsBeforeLongBreak NOTIFY sessionsBeforeLongBreakChanged)
    // "%02d:%02d" of secondsRemaining.
    Q_PROPERTY(QString timeString READ timeString NOTIFY secondsRemainingChanged)
    Q_PROPERTY(QColor phaseColor READ phaseColor NOTIFY phaseChanged)

public:
    // The stored record: four integers, all required.
    struct Settings {
        int workMinutes = 25;
        int shortBreakMinutes = 5;
        int longBreakMinutes = 15;
        int sessionsBeforeLongBreak = 4;
        bool operator==(const Settings &) const = default;

        QByteArray encode() const;
        // Nothing if a member is missing or not an integer, or if a length
        // in seconds would not fit an int.
        static std::optional<Settings> decode(const QByteArray &bytes);
    };

    static constexpr int kTickIntervalMs = 1000;

    // `notifier` may be null (no notices). `tickMs` is the countdown step.
    PomodoroService(SettingsStore &store, Notifier *notifier, int tickMs = kTickIntervalMs, QObject *parent = nullptr);

    const QString settingsKey = QStringLiteral("pomodoro_settings_v1");

    PomodoroPhase phase() const { return m_phase; }
    int secondsRemaining() const { return m_secondsRemaining; }
    bool isRunning() const { return m_isRunning; }
    int sessionsCompleted() const { return m_sessionsCompleted; }
    int workMinutes() const { return m_settings.workMinutes; }
    int shortBreakMinutes() const { return m_settings.shortBreakMinutes; }
    int longBreakMinutes() const { return m_settings.longBreakMinutes; }
    int sessionsBeforeLongBreak() const { return m_settings.sessionsBeforeLongBreak; }

    static QString timeString(int seconds);
    QString timeString() const { return timeString(m_secondsRemaining); }
    static QColor phaseColor(PomodoroPhase phase);
    QColor phaseColor() const { return phaseColor(m_phase); }
    // Length of the current phase in seconds.
    Q_INVOKABLE int duration() const;

    // Each assignment saves the settings and, while paused in the matching
    // phase, restarts its countdown at the new length. Only loading assigns
    // them in the app.
    void setWorkMinutes(int minutes);
    void setShortBreakMinutes(int minutes);
    void setLongBreakMinutes(int minutes);
    void setSessionsBeforeLongBreak(int sessions);

    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void reset();
    // To the next phase, stopped, with its notification; a skipped work
    // phase counts as finished.
    Q_INVOKABLE void advance();

public Q_SLOTS:
    // One countdown step; at zero, the next phase.
    void tick();

Q_SIGNALS:
    void phaseChanged();
    void secondsRemainingChanged();
    void isRunningChanged();
    void sessionsCompletedChanged();
    void workMinutesChanged();
    void shortBreakMinutesChanged();
    void longBreakMinutesChanged();
    void sessionsBeforeLongBreakChanged();

private:
    void loadSettings();
    void saveSettings();
    void notifyPhaseChange(PomodoroPhase phase);
    void setPhase(PomodoroPhase phase);
    void setSecondsRemaining(int seconds);
    void setRunning(bool running);
    void setSessionsCompleted(int sessions);
    static int secondsOf(int minutes);

    SettingsStore &m_store;
    Notifier *m_notifier;
    QTimer m_timer;
    Settings m_settings;
    PomodoroPhase m_phase = PomodoroPhase::work;
    int m_secondsRemaining = 1500;
    bool m_isRunning = false;
    int m_sessionsCompleted = 0;
};
