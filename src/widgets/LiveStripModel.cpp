#include "LiveStripModel.h"

#include "CalendarService.h"
#include "Clock.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

LiveStripModel::LiveStripModel(QObject *parent)
    : QObject(parent)
{
    m_rotationTimer.setInterval(kRotationIntervalMs);
    m_rotationTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_rotationTimer, &QTimer::timeout, this, &LiveStripModel::onRotationTick);
    m_rotationTimer.start();
}

QVariantMap LiveStripModel::emptySlide()
{
    QVariantMap p = LiveSlides::presentation(LiveSlide::calendar(QString(), QString()), true);
    p.insert(QStringLiteral("kind"), QString());
    p.insert(QStringLiteral("icon"), QString());
    return p;
}

void LiveStripModel::observe(QPointer<QObject> &slot, QList<QMetaObject::Connection> &connections, QObject *service)
{
    for (const QMetaObject::Connection &c : std::as_const(connections))
        disconnect(c);
    connections.clear();
    slot = service;
    if (service) {
        // Any announced property of the service redraws the strip.
        const QMetaObject *meta = service->metaObject();
        const QMetaMethod rebuildSlot = metaObject()->method(metaObject()->indexOfSlot("rebuild()"));
        QSet<int> seen;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.hasNotifySignal() || seen.contains(property.notifySignalIndex()))
                continue;
            seen.insert(property.notifySignalIndex());
            connections.append(connect(service, property.notifySignal(), this, rebuildSlot));
        }
        connections.append(connect(service, &QObject::destroyed, this, &LiveStripModel::rebuild,
                                   Qt::QueuedConnection));
    }
    Q_EMIT servicesChanged();
    rebuild();
}

void LiveStripModel::setMediaService(QObject *service)
{
    observe(m_media, m_mediaConnections, service);
}

void LiveStripModel::setPomodoroService(QObject *service)
{
    observe(m_pomodoro, m_pomodoroConnections, service);
}

void LiveStripModel::setCalendarService(QObject *service)
{
    observe(m_calendar, m_calendarConnections, service);
}

void LiveStripModel::setBluetoothService(QObject *service)
{
    observe(m_bluetooth, m_bluetoothConnections, service);
}

void LiveStripModel::setSystemMonitor(QObject *service)
{
    // Observed like the others: its samples every two seconds keep the
    // calendar countdown fresh.
    observe(m_monitor, m_monitorConnections, service);
}

void LiveStripModel::setRotationIntervalMs(int ms)
{
    if (ms <= 0)
        return;
    m_rotationTimer.start(ms);
    Q_EMIT timingChanged();
}

void LiveStripModel::setClock(const Clock *clock)
{
    m_clock = clock;
    rebuild();
}

LiveSources LiveStripModel::readSources() const
{
    LiveSources s;
    if (m_media) {
        s.mediaTitle = m_media->property("title").toString();
        s.mediaArtist = m_media->property("artist").toString();
        s.mediaPlaying = m_media->property("isPlaying").toBool();
    }
    if (m_pomodoro) {
        s.pomodoroRunning = m_pomodoro->property("isRunning").toBool();
        s.pomodoroPhase = m_pomodoro->property("phase").toInt();
        s.pomodoroTime = m_pomodoro->property("timeString").toString();
        s.pomodoroColor = m_pomodoro->property("phaseColor").value<QColor>();
    }
    if (m_calendar) {
        QVariant event = m_calendar->property("currentEvent");
        if (!event.canConvert<CalendarEventInfo>())
            event = m_calendar->property("nextEvent");
        if (event.canConvert<CalendarEventInfo>()) {
            const auto info = event.value<CalendarEventInfo>();
            const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
            s.event = std::make_pair(info.title, info.countdownText(now));
        }
    }
    if (m_bluetooth) {
        const QVariantList devices = m_bluetooth->property("devices").toList();
        for (const QVariant &d : devices) {
            if (d.canConvert<BTDevice>())
                s.devices.append(d.value<BTDevice>());
        }
    }
    return s;
}

void LiveStripModel::rebuild()
{
    const LiveSources sources = readSources();
    const QList<LiveSlide> slides = LiveSlides::build(sources);
    QVariantList presented;
    for (const LiveSlide &slide : slides)
        presented.append(LiveSlides::presentation(slide, sources.pomodoroPhase == 0));
    const bool countChanged = slides.size() != m_slides.size();
    if (slides != m_slides || presented != m_presented) {
        m_slides = slides;
        m_presented = presented;
        Q_EMIT slidesChanged();
    }
    if (countChanged)
        setRotationIndex(LiveSlides::clampRotationIndex(m_rotationIndex, slideCount()));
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
    setRotationIndex((m_rotationIndex + 1) % slideCount());
}

void LiveStripModel::toggleVolume()
{
    m_showVolume = !m_showVolume;
    Q_EMIT showVolumeChanged();
}
