#include "QuickToggleModel.h"

#include "AppAppearance.h"
#include "SystemMonitorService.h"
#include "VolumeControl.h"

QuickToggleModel::QuickToggleModel(QObject *parent)
    : QObject(parent), m_appearance(&AppAppearance::instance())
{
}

QObject *QuickToggleModel::system() const
{
    return m_system;
}

void QuickToggleModel::setSystem(QObject *system)
{
    auto *monitor = qobject_cast<SystemMonitorService *>(system);
    if (monitor == m_system)
        return;
    m_system = monitor;
    m_volume = monitor ? monitor->volumeControl() : nullptr;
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
    m_appearance = appearance ? appearance : &AppAppearance::instance();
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
        if (const std::optional<bool> muted = m_volume->muted())
            setMuted(*muted);
    }
    setDark(m_appearance->isDark());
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
    setDark(!m_isDark);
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
