/*
 * Holds the mute and dark states that the two pills show. syncState() copies the real states in;
 * the toggles work the other way, flipping the own state first and then writing it to the volume
 * control or the appearance. If the desktop's appearance is still pending at a sync, its later
 * answer is taken over unless a toggle comes first. setMuted() and setDark() signal only real
 * changes.
 */
#include "QuickToggleModel.h"

#include "AppAppearance.h"
#include "SystemMonitorService.h"
#include "VolumeControl.h"

#include <QQmlEngine>

QuickToggleModel::QuickToggleModel(QObject *parent)
    : QObject(parent)
{
}

void QuickToggleModel::classBegin()
{
    // An appearance handed in earlier takes precedence over the engine's.
    if (!m_appearance)
        setAppearance(AppAppearance::of(qmlEngine(this)));
}

void QuickToggleModel::setSystem(SystemMonitorService *system)
{
    if (system == m_system)
        return;
    m_system = system;
    // Replaces a control given to setVolumeControl(), so that call has to come after this one.
    m_volume = system ? system->volumeControl() : nullptr;
    Q_EMIT systemChanged();
    // Handed in after the widget was shown: read its state now.
    if (m_synced)
        syncState();
}

void QuickToggleModel::setVolumeControl(VolumeControl *control)
{
    m_volume = control;
}

void QuickToggleModel::setAppearance(AppAppearance *appearance)
{
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    m_appearance = appearance;
    if (m_appearance)
        connect(m_appearance, &AppAppearance::systemChanged, this, &QuickToggleModel::onSystemAppearance);
}

void QuickToggleModel::onSystemAppearance()
{
    // Only the answer that was awaited when the widget was shown counts,
    // and not once the pill has been used.
    if (!m_awaitingAppearance || !m_appearance)
        return;
    // One answer ends the wait; later desktop changes are ignored until another syncState() finds
    // the appearance pending.
    m_awaitingAppearance = false;
    setDark(m_appearance->isDark());
}

QString QuickToggleModel::muteSymbol() const
{
    return m_isMuted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString QuickToggleModel::muteLabel() const
{
    return m_isMuted ? QStringLiteral("Muted") : QStringLiteral("Sound");
}

QString QuickToggleModel::appearanceSymbol() const
{
    return m_isDark ? QStringLiteral("moon.fill") : QStringLiteral("sun.max.fill");
}

QString QuickToggleModel::appearanceLabel() const
{
    return m_isDark ? QStringLiteral("Dark") : QStringLiteral("Light");
}

void QuickToggleModel::syncState()
{
    m_synced = true;
    // The backend keeps its reading current, so this never waits.
    if (m_volume) {
        // Tests whether a reading exists, not its value, so a known "not muted" is applied too.
        if (const std::optional<bool> muted = m_volume->muted())
            setMuted(*muted);
    }
    if (!m_appearance)
        return;
    setDark(m_appearance->isDark());
    // With an override in place, the desktop's answer wouldn't decide the look, so it isn't
    // awaited.
    m_awaitingAppearance = m_appearance->systemPending() && !m_appearance->override();
}

void QuickToggleModel::toggleMute()
{
    setMuted(!m_isMuted);
    // Without a sound server this changes nothing; the pill stays flipped.
    if (m_volume)
        m_volume->setMuted(m_isMuted);
}

void QuickToggleModel::toggleDarkMode()
{
    // Otherwise a late desktop answer could undo the user's choice.
    m_awaitingAppearance = false;
    setDark(!m_isDark);
    if (m_appearance)
        m_appearance->setOverride(m_isDark);
}

void QuickToggleModel::setMuted(bool muted)
{
    if (muted == m_isMuted)
        return;
    m_isMuted = muted;
    Q_EMIT isMutedChanged();
}

void QuickToggleModel::setDark(bool dark)
{
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    Q_EMIT isDarkChanged();
}
