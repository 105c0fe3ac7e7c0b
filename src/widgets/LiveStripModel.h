#pragma once

#include "LiveSlide.h"
#include "ValueListModel.h"

#include "BluetoothService.h"
#include "CalendarService.h"
#include "NowPlayingService.h"
#include "PomodoroService.h"
#include "SystemMonitorService.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class Clock;

// State and behaviour of one collapsed live strip: the slides built from
// the services, their rotation and the volume mode. One lives inside each
// strip view and goes with it, so every collapse starts over. Any service
// may be null. The notices shown over the strip
// belong to its window (OverlayNotice), so they outlive a strip.
class LiveStripModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NowPlayingService *mediaService READ mediaService WRITE setMediaService NOTIFY servicesChanged)
    Q_PROPERTY(PomodoroService *pomodoroService READ pomodoroService WRITE setPomodoroService NOTIFY servicesChanged)
    Q_PROPERTY(CalendarService *calendarService READ calendarService WRITE setCalendarService NOTIFY servicesChanged)
    Q_PROPERTY(
        BluetoothService *bluetoothService READ bluetoothService WRITE setBluetoothService NOTIFY servicesChanged)
    Q_PROPERTY(SystemMonitorService *systemMonitor READ systemMonitor WRITE setSystemMonitor NOTIFY servicesChanged)

    // Each slide's look (SlideLook).
    Q_PROPERTY(ValueListModelBase *slides READ slideModel CONSTANT)
    // A look with every role and nothing to show.
    Q_PROPERTY(QVariantMap emptySlide READ emptySlide CONSTANT)
    Q_PROPERTY(int slideCount READ slideCount NOTIFY slidesChanged)
    Q_PROPERTY(int rotationIndex READ rotationIndex NOTIFY rotationIndexChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // Page dots: none below two slides, at most five.
    Q_PROPERTY(int dotCount READ dotCount NOTIFY slidesChanged)
    Q_PROPERTY(bool showVolume READ showVolume NOTIFY showVolumeChanged)

    Q_PROPERTY(int rotationIntervalMs READ rotationIntervalMs WRITE setRotationIntervalMs NOTIFY timingChanged)

public:
    static constexpr int kRotationIntervalMs = 5000;

    explicit LiveStripModel(QObject *parent = nullptr);

    NowPlayingService *mediaService() const { return m_media; }
    void setMediaService(NowPlayingService *service);
    PomodoroService *pomodoroService() const { return m_pomodoro; }
    void setPomodoroService(PomodoroService *service);
    CalendarService *calendarService() const { return m_calendar; }
    void setCalendarService(CalendarService *service);
    BluetoothService *bluetoothService() const { return m_bluetooth; }
    void setBluetoothService(BluetoothService *service);
    SystemMonitorService *systemMonitor() const { return m_monitor; }
    void setSystemMonitor(SystemMonitorService *service);

    const ValueListModel<SlideLook> &slides() const { return m_looks; }
    ValueListModelBase *slideModel() { return &m_looks; }
    static QVariantMap emptySlide();
    const QList<LiveSlide> &slideList() const { return m_slides; }
    int slideCount() const { return int(m_slides.size()); }
    int rotationIndex() const { return m_rotationIndex; }
    int currentIndex() const { return LiveSlides::currentIndex(m_rotationIndex, slideCount()); }
    int dotCount() const { return slideCount() >= 2 ? std::min(slideCount(), 5) : 0; }
    bool showVolume() const { return m_showVolume; }

    int rotationIntervalMs() const { return m_rotationTimer.interval(); }
    void setRotationIntervalMs(int ms);
    const QTimer &rotationTimer() const { return m_rotationTimer; }

    // The clock the calendar countdown is read against; the system's by default.
    void setClock(const Clock *clock);

    Q_INVOKABLE void advanceSlide();
    Q_INVOKABLE void toggleVolume();

public Q_SLOTS:
    void onRotationTick();
    // Builds the slides again from the services' current values.
    void rebuild();

Q_SIGNALS:
    void servicesChanged();
    void slidesChanged();
    void rotationIndexChanged();
    void currentIndexChanged();
    void showVolumeChanged();
    void timingChanged();

private:
    // Runs the rotation clock only while there are slides to turn.
    void followSlideCount();
    // Points `slot` at `service` and rebuilds on each of its `signals`.
    template<typename Service, typename... Signals>
    void observe(QPointer<Service> &slot, QList<QMetaObject::Connection> &connections, Service *service,
                 Signals... signals);
    void setRotationIndex(int index);
    LiveSources readSources() const;

    QPointer<NowPlayingService> m_media;
    QPointer<PomodoroService> m_pomodoro;
    QPointer<CalendarService> m_calendar;
    QPointer<BluetoothService> m_bluetooth;
    QPointer<SystemMonitorService> m_monitor;
    QList<QMetaObject::Connection> m_mediaConnections, m_pomodoroConnections, m_calendarConnections,
        m_bluetoothConnections, m_monitorConnections;
    const Clock *m_clock = nullptr;

    QList<LiveSlide> m_slides;
    ValueListModel<SlideLook> m_looks;
    int m_rotationIndex = 0;
    int m_lastCurrentIndex = 0;
    bool m_showVolume = false;
    QTimer m_rotationTimer;
};
