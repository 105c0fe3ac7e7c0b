/*
 * Keeps one strip's slides in step with its services and turns them on a timer. Each service
 * setter goes through observe(), which connects the given signals to rebuild(); that reads all
 * sources afresh, builds slides and looks, and signals only when they differ. A changed slide
 * count then corrects the rotation index and starts or stops the timer. m_lastCurrentIndex holds
 * the position last announced, so currentIndexChanged is emitted only when the visible position
 * moves.
 */
#include "LiveStripModel.h"

#include "Clock.h"

LiveStripModel::LiveStripModel(QObject *parent)
    : QObject(parent)
{
    m_rotationTimer.setInterval(kRotationIntervalMs);
    m_rotationTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_rotationTimer, &QTimer::timeout, this, &LiveStripModel::onRotationTick);
}

// A timer that already runs is left alone, so going from 2 to 3 slides doesn't lengthen the
// current slide's turn.
void LiveStripModel::followSlideCount()
{
    // With fewer than two slides a tick would change nothing: no timer
    // wakes the panel for it.
    if (slideCount() < 2)
        m_rotationTimer.stop();
    else if (!m_rotationTimer.isActive())
        m_rotationTimer.start();
}

QVariantMap LiveStripModel::emptySlide()
{
    // An empty calendar slide still gets a kind and an icon from presentation(), so both are
    // cleared afterwards; the colours stay set.
    SlideLook look = LiveSlides::presentation(LiveSlide::calendar(QString(), QString()), true);
    look.kind.clear();
    look.icon.clear();
    return ValueListModelBase::toMap(SlideLook::staticMetaObject, &look);
}

template<typename Service, typename... Signals>
void LiveStripModel::observe(QPointer<Service> &slot, QList<QMetaObject::Connection> &connections, Service *service,
                             Signals... signals)
{
    // Disconnecting by handle touches this slot's connections only and needs no pointer to the old
    // service, which may already be gone.
    for (const QMetaObject::Connection &c : std::as_const(connections))
        disconnect(c);
    connections.clear();
    slot = service;
    if (service) {
        (connections.append(connect(service, signals, this, &LiveStripModel::rebuild)), ...);
        // Queued, so that the rebuild runs after the service's destructor and not inside it. The
        // QPointer is null by then, and readSources() skips the service.
        connections.append(connect(service, &QObject::destroyed, this, &LiveStripModel::rebuild, Qt::QueuedConnection));
    }
    Q_EMIT servicesChanged();
    rebuild();
}

void LiveStripModel::setMediaService(NowPlayingService *service)
{
    observe(m_media, m_mediaConnections, service, &NowPlayingService::nowPlayingChanged);
}

void LiveStripModel::setPomodoroService(PomodoroService *service)
{
    observe(m_pomodoro, m_pomodoroConnections, service, &PomodoroService::isRunningChanged,
            &PomodoroService::phaseChanged, &PomodoroService::secondsRemainingChanged);
}

void LiveStripModel::setCalendarService(CalendarService *service)
{
    observe(m_calendar, m_calendarConnections, service, &CalendarService::currentEventChanged,
            &CalendarService::nextEventChanged);
}

void LiveStripModel::setBluetoothService(BluetoothService *service)
{
    observe(m_bluetooth, m_bluetoothConnections, service, &BluetoothService::devicesChanged);
}

void LiveStripModel::setSystemMonitor(SystemMonitorService *service)
{
    // Its samples every two seconds keep the calendar countdown fresh.
    using S = SystemMonitorService;
    // readSources() takes no value from this service; its signals only cause a rebuild, in which
    // the countdown is computed against a new time.
    observe(m_monitor, m_monitorConnections, service, &S::cpuUsageChanged, &S::memUsedGBChanged, &S::memTotalGBChanged,
            &S::volumeChanged, &S::netUpKBsChanged, &S::netDownKBsChanged, &S::diskUsedGBChanged,
            &S::diskTotalGBChanged);
}

void LiveStripModel::setRotationIntervalMs(int ms)
{
    // A QTimer with interval 0 would fire on every pass of the event loop.
    if (ms <= 0)
        return;
    m_rotationTimer.setInterval(ms);
    followSlideCount();
    Q_EMIT timingChanged();
}

void LiveStripModel::setClock(const Clock *clock)
{
    // Held as a plain pointer, so the clock must outlive this model or be replaced with null
    // first.
    m_clock = clock;
    rebuild();
}

LiveSources LiveStripModel::readSources() const
{
    LiveSources s;
    if (m_media) {
        s.mediaTitle = m_media->title();
        s.mediaArtist = m_media->artist();
        s.mediaPlaying = m_media->isPlaying();
    }
    if (m_pomodoro) {
        s.pomodoroRunning = m_pomodoro->isRunning();
        s.pomodoroPhase = int(m_pomodoro->phase());
        s.pomodoroTime = m_pomodoro->timeString();
        s.pomodoroColor = m_pomodoro->phaseColor();
    }
    if (m_calendar) {
        const std::optional<CalendarEventInfo> &event =
            m_calendar->currentEvent() ? m_calendar->currentEvent() : m_calendar->nextEvent();
        if (event) {
            const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
            s.event = std::make_pair(event->title, event->countdownText(now));
        }
    }
    if (m_bluetooth)
        s.devices = m_bluetooth->devices();
    return s;
}

void LiveStripModel::rebuild()
{
    const LiveSources sources = readSources();
    const QList<LiveSlide> slides = LiveSlides::build(sources);
    QList<SlideLook> looks;
    for (const LiveSlide &slide : slides)
        looks.append(LiveSlides::presentation(slide, sources.pomodoroPhase == 0));
    // Has to be compared before m_slides is overwritten below.
    const bool countChanged = slides.size() != m_slides.size();
    // The work flag shapes a look without being stored in the slide, so equal slides alone don't
    // prove equal looks.
    if (slides != m_slides || looks != m_looks.values()) {
        m_slides = slides;
        m_looks.assign(looks);
        // The rotation index isn't corrected yet, but currentIndex() wraps it: going from 3 to 2
        // slides at index 2, handlers already read 0.
        Q_EMIT slidesChanged();
    }
    if (countChanged) {
        setRotationIndex(LiveSlides::clampRotationIndex(m_rotationIndex, slideCount()));
        followSlideCount();
    }
    if (currentIndex() != m_lastCurrentIndex) {
        m_lastCurrentIndex = currentIndex();
        Q_EMIT currentIndexChanged();
    }
}

void LiveStripModel::setRotationIndex(int index)
{
    if (index != m_rotationIndex) {
        m_rotationIndex = index;
        Q_EMIT rotationIndexChanged();
    }
    if (currentIndex() != m_lastCurrentIndex) {
        m_lastCurrentIndex = currentIndex();
        Q_EMIT currentIndexChanged();
    }
}

void LiveStripModel::onRotationTick()
{
    // The slides turn on behind the volume control too.
    if (slideCount() >= 2)
        advanceSlide();
}

void LiveStripModel::advanceSlide()
{
    if (slideCount() == 0)
        return;
    // With 3 slides the index runs 0, 1, 2, 0. With one slide it stays 0 and nothing is emitted.
    setRotationIndex((m_rotationIndex + 1) % slideCount());
}

void LiveStripModel::toggleVolume()
{
    m_showVolume = !m_showVolume;
    Q_EMIT showVolumeChanged();
}
