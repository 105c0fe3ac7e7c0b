/*
 * Runs a countdown through work and break phases and keeps its four settings in the settings
 * store. Each tick takes one off the remaining seconds; a tick at zero calls advance(), which
 * stops the timer, picks the next phase, fills in its length and sends a notice, so the new phase
 * waits for start(). Changing a phase's length saves it and refills the countdown if that phase is
 * current and not running.
 */
#include "PomodoroService.h"

#include "Notifier.h"
#include "SettingsStore.h"
#include "StoredJson.h"

#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace {
// Member names of the stored JSON. decode() requires all four, so renaming one makes settings
// saved earlier unreadable.
const QString kWork = QStringLiteral("workMinutes");
const QString kShort = QStringLiteral("shortBreakMinutes");
const QString kLong = QStringLiteral("longBreakMinutes");
const QString kSessions = QStringLiteral("sessionsBeforeLongBreak");

// Lengths whose seconds fit an int, the type the views count in.
constexpr qint64 kMaxMinutes = std::numeric_limits<int>::max() / 60;
} // namespace

QString phaseName(PomodoroPhase phase)
{
    switch (phase) {
    case PomodoroPhase::work:
        return QStringLiteral("work");
    case PomodoroPhase::shortBreak:
        return QStringLiteral("shortBreak");
    case PomodoroPhase::longBreak:
        return QStringLiteral("longBreak");
    }
    return {};
}

QByteArray PomodoroService::Settings::encode() const
{
    QJsonObject o;
    o.insert(kWork, workMinutes);
    o.insert(kShort, shortBreakMinutes);
    o.insert(kLong, longBreakMinutes);
    o.insert(kSessions, sessionsBeforeLongBreak);
    return StoredJson::compact(o);
}

std::optional<PomodoroService::Settings> PomodoroService::Settings::decode(const QByteArray &bytes)
{
    const auto o = StoredJson::parseObject(bytes);
    if (!o)
        return std::nullopt;
    const auto work = StoredJson::integer(*o, kWork);
    const auto shortBreak = StoredJson::integer(*o, kShort);
    const auto longBreak = StoredJson::integer(*o, kLong);
    const auto sessions = StoredJson::integer(*o, kSessions);
    if (!work || !shortBreak || !longBreak || !sessions)
        return std::nullopt;
    // Checked before the narrowing to int below. The limit is 2147483647 / 60 = 35791394 minutes;
    // negative lengths within it are accepted.
    for (qint64 minutes : {*work, *shortBreak, *longBreak}) {
        if (minutes > kMaxMinutes || minutes < -kMaxMinutes)
            return std::nullopt;
    }
    if (*sessions > std::numeric_limits<int>::max() || *sessions < std::numeric_limits<int>::min())
        return std::nullopt;
    // Filled by position, so the order must match the members of Settings.
    return Settings{int(*work), int(*shortBreak), int(*longBreak), int(*sessions)};
}

PomodoroService::PomodoroService(SettingsStore &store, Notifier *notifier, int tickMs, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_notifier(notifier)
{
    m_timer.setInterval(tickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PomodoroService::tick);
    loadSettings();
    // Needed when no usable settings are stored, because loadSettings() then returns before any
    // setter runs. If the countdown already has this value, nothing is signalled.
    setSecondsRemaining(secondsOf(m_settings.workMinutes));
    // Nothing to ask for: a missing notification server drops the notices.
}

int PomodoroService::secondsOf(int minutes)
{
    // Multiplied in 64 bits and then clamped, because the setters take any int: 40000000 minutes
    // would be 2400000000 seconds and becomes 2147483647.
    const qint64 s = qint64(minutes) * 60;
    return int(std::clamp<qint64>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Depends on the current phase, so advance() has to set the phase before it asks for the length.
int PomodoroService::duration() const
{
    switch (m_phase) {
    case PomodoroPhase::work:
        return secondsOf(m_settings.workMinutes);
    case PomodoroPhase::shortBreak:
        return secondsOf(m_settings.shortBreakMinutes);
    case PomodoroPhase::longBreak:
        return secondsOf(m_settings.longBreakMinutes);
    }
    return 0;
}

QString PomodoroService::timeString(int seconds)
{
    // A phase of negative length (hand-edited settings) shows as over.
    const int s = std::max(seconds, 0);
    // Two digits are a minimum width: 65 gives "01:05" and 6000 gives "100:00".
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QColor PomodoroService::phaseColor(PomodoroPhase phase)
{
    switch (phase) {
    case PomodoroPhase::work:
        return QColor::fromRgbF(1.0f, 0.38f, 0.28f);
    case PomodoroPhase::shortBreak:
        return QColor::fromRgbF(0.3f, 0.9f, 0.5f);
    case PomodoroPhase::longBreak:
        return QColor::fromRgbF(0.3f, 0.7f, 1.0f);
    }
    return {};
}

void PomodoroService::start()
{
    // Starting an active QTimer again would restart its interval and stretch the second under way.
    if (m_isRunning)
        return;
    setRunning(true);
    m_timer.start();
}

void PomodoroService::pause()
{
    setRunning(false);
    // The part of a tick already elapsed is lost; after start() a full interval passes before the
    // next count.
    m_timer.stop();
}

void PomodoroService::tick()
{
    // Zero stays visible for one tick: from 2 the ticks give 1, then 0, and the third one
    // advances. A negative remainder advances at once.
    if (m_secondsRemaining >= 1)
        setSecondsRemaining(m_secondsRemaining - 1);
    else
        advance();
}

void PomodoroService::advance()
{
    // Stopped first, so the next phase does not begin counting by itself.
    pause();
    PomodoroPhase next = PomodoroPhase::work;
    if (m_phase == PomodoroPhase::work) {
        // Counted before the comparison, so the session just finished is included. With a setting
        // of 4, sessions one to three lead to short breaks and the fourth to a long one. A setting
        // of 1 or less gives a long break every time.
        setSessionsCompleted(m_sessionsCompleted + 1);
        if (m_sessionsCompleted >= m_settings.sessionsBeforeLongBreak) {
            next = PomodoroPhase::longBreak;
            setPhase(next);
            // Cleared after the phase change, so slots on phaseChanged still see the full count.
            setSessionsCompleted(0);
        } else {
            next = PomodoroPhase::shortBreak;
            setPhase(next);
        }
    } else {
        // Either kind of break is followed by work, the initial value of next.
        setPhase(next);
    }
    setSecondsRemaining(duration());
    notifyPhaseChange(next);
}

// Returns to a full, stopped work phase from any state, and unlike advance() sends no notice.
void PomodoroService::reset()
{
    pause();
    setPhase(PomodoroPhase::work);
    setSessionsCompleted(0);
    setSecondsRemaining(secondsOf(m_settings.workMinutes));
}

void PomodoroService::notifyPhaseChange(PomodoroPhase phase)
{
    if (!m_notifier)
        return;
    QString title;
    QString body;
    switch (phase) {
    case PomodoroPhase::work:
        title = QStringLiteral("Break over — back to work!");
        body = QStringLiteral("Start your %1-minute focus session.").arg(m_settings.workMinutes);
        break;
    case PomodoroPhase::shortBreak:
        title = QStringLiteral("Pomodoro complete!");
        body = QStringLiteral("Take a %1-minute break.").arg(m_settings.shortBreakMinutes);
        break;
    case PomodoroPhase::longBreak:
        // Uses the setting, because advance() has already put the session count back to zero.
        title = QStringLiteral("%1 sessions done — great work!").arg(m_settings.sessionsBeforeLongBreak);
        body = QStringLiteral("Take a %1-minute long break.").arg(m_settings.longBreakMinutes);
        break;
    }
    // A fresh identifier each time, so no notice shares one with an earlier notice.
    m_notifier->notify(QUuid::createUuid().toString(QUuid::WithoutBraces), title, body);
}

void PomodoroService::loadSettings()
{
    const auto bytes = m_store.data(settingsKey);
    if (!bytes)
        return;
    const auto stored = Settings::decode(*bytes);
    if (!stored)
        return;
    // The setters signal and save as they go. The values come from a decoded copy, so those saves
    // cannot alter the ones still to be assigned.
    setWorkMinutes(stored->workMinutes);
    setShortBreakMinutes(stored->shortBreakMinutes);
    setLongBreakMinutes(stored->longBreakMinutes);
    setSessionsBeforeLongBreak(stored->sessionsBeforeLongBreak);
}

void PomodoroService::saveSettings()
{
    // All four settings are written together, whichever setter called.
    const QByteArray bytes = m_settings.encode();
    // Loading assigns all four in turn; the file need not be rewritten
    // with the bytes it already holds.
    if (m_store.data(settingsKey) == bytes)
        return;
    m_store.setData(settingsKey, bytes);
}

void PomodoroService::setWorkMinutes(int minutes)
{
    m_settings.workMinutes = minutes;
    Q_EMIT workMinutesChanged();
    saveSettings();
    // A running countdown is left alone and the new length applies when the phase next begins. A
    // paused one is refilled: paused at 12:00, a change to 30 shows 30:00. Even setting the same
    // length again refills it.
    if (m_phase == PomodoroPhase::work && !m_isRunning)
        setSecondsRemaining(secondsOf(minutes));
}

void PomodoroService::setShortBreakMinutes(int minutes)
{
    m_settings.shortBreakMinutes = minutes;
    Q_EMIT shortBreakMinutesChanged();
    saveSettings();
    if (m_phase == PomodoroPhase::shortBreak && !m_isRunning)
        setSecondsRemaining(secondsOf(minutes));
}

void PomodoroService::setLongBreakMinutes(int minutes)
{
    m_settings.longBreakMinutes = minutes;
    Q_EMIT longBreakMinutesChanged();
    saveSettings();
    if (m_phase == PomodoroPhase::longBreak && !m_isRunning)
        setSecondsRemaining(secondsOf(minutes));
}

// Leaves the count and the countdown as they are; the value is next used when a work phase ends.
// With 3 sessions done and a new value of 2, the next one makes 4 and brings the long break.
void PomodoroService::setSessionsBeforeLongBreak(int sessions)
{
    m_settings.sessionsBeforeLongBreak = sessions;
    Q_EMIT sessionsBeforeLongBreakChanged();
    saveSettings();
}

void PomodoroService::setPhase(PomodoroPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    // Sent once the phase is stored but before advance() or reset() refills the countdown, so
    // slots may still read the old phase's seconds.
    Q_EMIT phaseChanged();
}

void PomodoroService::setSecondsRemaining(int seconds)
{
    if (m_secondsRemaining == seconds)
        return;
    m_secondsRemaining = seconds;
    Q_EMIT secondsRemainingChanged();
}

void PomodoroService::setRunning(bool running)
{
    // Makes pause() on a stopped countdown emit nothing, which matters because advance() and
    // reset() call it in any state.
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void PomodoroService::setSessionsCompleted(int sessions)
{
    if (m_sessionsCompleted == sessions)
        return;
    m_sessionsCompleted = sessions;
    Q_EMIT sessionsCompletedChanged();
}
