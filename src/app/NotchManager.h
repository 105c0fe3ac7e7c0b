#pragma once

#include "DragSession.h"
#include "NotchProfile.h"
#include "NotchServices.h"
#include "NotchWidgetType.h"
#include "NotchWindowControllerFactory.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class SettingsStore;

// The overlay's settings, the profiles, the shared services and the overlay
// windows. Every setter writes its key and notifies on every assignment, equal
// or not; the windows are rebuilt once at the end of the event-loop turn in
// which their settings changed, from the final values.
class NotchManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    // Points.
    Q_PROPERTY(double notchWidth READ notchWidth WRITE setNotchWidth NOTIFY notchWidthChanged)
    Q_PROPERTY(double notchHeight READ notchHeight WRITE setNotchHeight NOTIFY notchHeightChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(
        double expandedTopPadding READ expandedTopPadding WRITE setExpandedTopPadding NOTIFY expandedTopPaddingChanged)
    // Relative weights; the layout treats anything below 0.3 as 0.3.
    Q_PROPERTY(double farLeftZoneWidth READ farLeftZoneWidth WRITE setFarLeftZoneWidth NOTIFY farLeftZoneWidthChanged)
    Q_PROPERTY(double leftZoneWidth READ leftZoneWidth WRITE setLeftZoneWidth NOTIFY leftZoneWidthChanged)
    Q_PROPERTY(double centerZoneWidth READ centerZoneWidth WRITE setCenterZoneWidth NOTIFY centerZoneWidthChanged)
    Q_PROPERTY(double rightZoneWidth READ rightZoneWidth WRITE setRightZoneWidth NOTIFY rightZoneWidthChanged)
    Q_PROPERTY(
        double farRightZoneWidth READ farRightZoneWidth WRITE setFarRightZoneWidth NOTIFY farRightZoneWidthChanged)
    // Widget kinds by raw string; a text that names no kind is ignored.
    Q_PROPERTY(QString farLeftWidget READ farLeftWidgetRaw WRITE setFarLeftWidgetRaw NOTIFY farLeftWidgetChanged)
    Q_PROPERTY(QString leftWidget READ leftWidgetRaw WRITE setLeftWidgetRaw NOTIFY leftWidgetChanged)
    Q_PROPERTY(QString centerWidget READ centerWidgetRaw WRITE setCenterWidgetRaw NOTIFY centerWidgetChanged)
    Q_PROPERTY(QString rightWidget READ rightWidgetRaw WRITE setRightWidgetRaw NOTIFY rightWidgetChanged)
    Q_PROPERTY(QString farRightWidget READ farRightWidgetRaw WRITE setFarRightWidgetRaw NOTIFY farRightWidgetChanged)
    Q_PROPERTY(QStringList profileNames READ profileNames NOTIFY profilesChanged)
    Q_PROPERTY(int activeProfileIndex READ activeProfileIndex NOTIFY activeProfileIndexChanged)

public:
    enum Zone { FarLeft, Left, Center, Right, FarRight, ZoneCount };

    // `services`, `windows` and `screens` must outlive the manager. Tests
    // leave the services they need none of null.
    NotchManager(SettingsStore &store, const NotchServices &services, NotchWindowControllerFactory &windows,
                 ScreenList &screens, QObject *parent = nullptr);
    ~NotchManager() override;

    bool isEnabled() const { return m_isEnabled; }
    void setIsEnabled(bool v);

    double notchWidth() const { return m_notchWidth; }
    void setNotchWidth(double v);
    double notchHeight() const { return m_notchHeight; }
    void setNotchHeight(double v);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double v);
    double expandedTopPadding() const { return m_expandedTopPadding; }
    void setExpandedTopPadding(double v);

    double zoneWidth(Zone zone) const { return m_zoneWidths[zone]; }
    void setZoneWidth(Zone zone, double v);
    double farLeftZoneWidth() const { return zoneWidth(FarLeft); }
    void setFarLeftZoneWidth(double v) { setZoneWidth(FarLeft, v); }
    double leftZoneWidth() const { return zoneWidth(Left); }
    void setLeftZoneWidth(double v) { setZoneWidth(Left, v); }
    double centerZoneWidth() const { return zoneWidth(Center); }
    void setCenterZoneWidth(double v) { setZoneWidth(Center, v); }
    double rightZoneWidth() const { return zoneWidth(Right); }
    void setRightZoneWidth(double v) { setZoneWidth(Right, v); }
    double farRightZoneWidth() const { return zoneWidth(FarRight); }
    void setFarRightZoneWidth(double v) { setZoneWidth(FarRight, v); }

    NotchWidgetType zoneWidget(Zone zone) const { return m_widgets[zone]; }
    void setZoneWidget(Zone zone, NotchWidgetType kind);
    NotchWidgetType farLeftWidget() const { return zoneWidget(FarLeft); }
    void setFarLeftWidget(NotchWidgetType k) { setZoneWidget(FarLeft, k); }
    NotchWidgetType leftWidget() const { return zoneWidget(Left); }
    void setLeftWidget(NotchWidgetType k) { setZoneWidget(Left, k); }
    NotchWidgetType centerWidget() const { return zoneWidget(Center); }
    void setCenterWidget(NotchWidgetType k) { setZoneWidget(Center, k); }
    NotchWidgetType rightWidget() const { return zoneWidget(Right); }
    void setRightWidget(NotchWidgetType k) { setZoneWidget(Right, k); }
    NotchWidgetType farRightWidget() const { return zoneWidget(FarRight); }
    void setFarRightWidget(NotchWidgetType k) { setZoneWidget(FarRight, k); }

    QString farLeftWidgetRaw() const { return NotchWidgetTypes::rawValue(farLeftWidget()); }
    void setFarLeftWidgetRaw(const QString &raw) { setZoneWidgetRaw(FarLeft, raw); }
    QString leftWidgetRaw() const { return NotchWidgetTypes::rawValue(leftWidget()); }
    void setLeftWidgetRaw(const QString &raw) { setZoneWidgetRaw(Left, raw); }
    QString centerWidgetRaw() const { return NotchWidgetTypes::rawValue(centerWidget()); }
    void setCenterWidgetRaw(const QString &raw) { setZoneWidgetRaw(Center, raw); }
    QString rightWidgetRaw() const { return NotchWidgetTypes::rawValue(rightWidget()); }
    void setRightWidgetRaw(const QString &raw) { setZoneWidgetRaw(Right, raw); }
    QString farRightWidgetRaw() const { return NotchWidgetTypes::rawValue(farRightWidget()); }
    void setFarRightWidgetRaw(const QString &raw) { setZoneWidgetRaw(FarRight, raw); }

    const QList<NotchProfile> &profiles() const { return m_profiles; }
    QStringList profileNames() const;
    // May point past an empty list; check before indexing `profiles()`.
    int activeProfileIndex() const { return m_activeProfileIndex; }

    // Makes the profile at `index` active and takes over its five widgets
    // (one rebuild). Out of range: nothing.
    Q_INVOKABLE void applyProfile(int index);
    // Appends the current five widgets as a new active profile.
    Q_INVOKABLE void saveCurrentAsProfile(const QString &name);
    // Writes the list and the active index.
    Q_INVOKABLE void saveProfiles();
    // Removes one profile, keeping at least one.
    Q_INVOKABLE void deleteProfile(int index);
    Q_INVOKABLE void renameProfile(int index, const QString &name);

    // Takes over what another process stored under `keys` (changed in the
    // store): notifies what differs and rebuilds the windows once if they
    // show any of it. A profile list removed or not readable stays as it is.
    void followStore(const QStringList &keys);

    // Closes every window now and, if enabled, opens one per screen.
    Q_INVOKABLE void applyNotch();
    // Asks for one rebuild at the end of this event-loop turn.
    void scheduleApplyNotch();
    bool isApplyScheduled() const { return m_applyTimer.isActive(); }
    void closeAllControllers();
    const std::vector<std::unique_ptr<OverlayController>> &controllers() const { return m_controllers; }
    // True only while a profile's widgets are being taken over.
    bool suppressApply() const { return m_suppressApply; }

    // Of the first nine, every window controller gets a reference.
    const NotchServices &services() const { return m_services; }
    NowPlayingService *mediaService() const { return m_services.mediaService; }
    SystemMonitorService *systemMonitor() const { return m_services.systemMonitor; }
    WeatherService *weatherService() const { return m_services.weatherService; }
    CalendarService *calendarService() const { return m_services.calendarService; }
    TodoService *todoService() const { return m_services.todoService; }
    NotesService *notesService() const { return m_services.notesService; }
    PomodoroService *pomodoroService() const { return m_services.pomodoroService; }
    BluetoothService *bluetoothService() const { return m_services.bluetoothService; }
    DropActionsService *dropService() const { return m_services.dropService; }
    UpdaterService *updaterService() const { return m_services.updaterService; }

    // The values a window is built with now.
    NotchWindowConfig windowConfig() const;

Q_SIGNALS:
    void isEnabledChanged();
    void notchWidthChanged();
    void notchHeightChanged();
    void cornerRadiusChanged();
    void expandedTopPaddingChanged();
    void farLeftZoneWidthChanged();
    void leftZoneWidthChanged();
    void centerZoneWidthChanged();
    void rightZoneWidthChanged();
    void farRightZoneWidthChanged();
    void farLeftWidgetChanged();
    void leftWidgetChanged();
    void centerWidgetChanged();
    void rightWidgetChanged();
    void farRightWidgetChanged();
    void profilesChanged();
    void activeProfileIndexChanged();
    // After every rebuild of the windows.
    void notchApplied();

private:
    void readSettings();
    void setZoneWidgetRaw(Zone zone, const QString &raw);
    void setDimension(double &field, const QString &key, double v, void (NotchManager::*changed)());
    void setActiveProfileIndex(int index);

    SettingsStore &m_store;
    NotchWindowControllerFactory &m_windows;
    ScreenList &m_screens;
    NotchServices m_services;
    // Outlives the controllers, which write it.
    DragSession m_dragSession;
    std::vector<std::unique_ptr<OverlayController>> m_controllers;
    // Screens at the last rebuild, 0 before the first.
    int m_builtScreenCount = 0;
    bool m_suppressApply = false;
    QTimer m_applyTimer;

    bool m_isEnabled = true;
    double m_notchWidth = 200;
    double m_notchHeight = 36;
    double m_cornerRadius = 10;
    double m_expandedTopPadding = 20;
    std::array<double, ZoneCount> m_zoneWidths{1.0, 1.0, 1.0, 1.0, 1.0};
    std::array<NotchWidgetType, ZoneCount> m_widgets{NotchWidgetType::None, NotchWidgetType::Media,
                                                     NotchWidgetType::None, NotchWidgetType::None,
                                                     NotchWidgetType::Clock};
    QList<NotchProfile> m_profiles;
    int m_activeProfileIndex = 0;
};
