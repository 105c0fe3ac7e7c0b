#pragma once

#include "SystemMonitorService.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppAppearance;
class VolumeControl;

// The quick toggles zone: mute of the sound output and the application's
// light or dark look. Holds its own two states, read from the real ones
// each time the widget is shown; a failed change leaves the pill flipped.
class QuickToggleModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The shared SystemMonitorService, whose volume backend mutes.
    Q_PROPERTY(SystemMonitorService *system READ system WRITE setSystem NOTIFY systemChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(QString muteSymbol READ muteSymbol NOTIFY isMutedChanged)
    Q_PROPERTY(QString muteLabel READ muteLabel NOTIFY isMutedChanged)
    Q_PROPERTY(QString appearanceSymbol READ appearanceSymbol NOTIFY isDarkChanged)
    Q_PROPERTY(QString appearanceLabel READ appearanceLabel NOTIFY isDarkChanged)

public:
    explicit QuickToggleModel(QObject *parent = nullptr);

    SystemMonitorService *system() const { return m_system; }
    void setSystem(SystemMonitorService *system);
    // Tests hand in their own backend and appearance. Made in QML, the
    // model takes the appearance of its engine; without one the pill only
    // flips.
    void setVolumeControl(VolumeControl *control);
    void setAppearance(AppAppearance *appearance);

    bool isMuted() const { return m_isMuted; }
    bool isDark() const { return m_isDark; }
    QString muteSymbol() const;
    QString muteLabel() const;
    QString appearanceSymbol() const;
    QString appearanceLabel() const;

    // Reads the real mute state (none known keeps the value) and appearance.
    Q_INVOKABLE void syncState();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleDarkMode();

    void classBegin() override;
    void componentComplete() override { }

Q_SIGNALS:
    void systemChanged();
    void isMutedChanged();
    void isDarkChanged();

private:
    void onSystemAppearance();
    void setMuted(bool muted);
    void setDark(bool dark);

    QPointer<SystemMonitorService> m_system;
    QPointer<VolumeControl> m_volume;
    QPointer<AppAppearance> m_appearance;
    bool m_isMuted = false;
    bool m_isDark = false;
    bool m_synced = false;
    // The desktop's appearance was still unknown at the last sync.
    bool m_awaitingAppearance = false;
};
