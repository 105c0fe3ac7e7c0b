#pragma once

#include "LiveSlide.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

// State and behaviour of one collapsed live strip: the slides built from
// the services, their rotation, the volume mode and the 3-second notices.
// One lives inside each strip view and goes with it, so every collapse
// starts over. Services are read by property name and may be null.
class LiveStripModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *mediaService READ mediaService WRITE setMediaService NOTIFY servicesChanged)
    Q_PROPERTY(QObject *pomodoroService READ pomodoroService WRITE setPomodoroService NOTIFY servicesChanged)
    Q_PROPERTY(QObject *calendarService READ calendarService WRITE setCalendarService NOTIFY servicesChanged)
    Q_PROPERTY(QObject *bluetoothService READ bluetoothService WRITE setBluetoothService NOTIFY servicesChanged)
    Q_PROPERTY(QObject *systemMonitor READ systemMonitor WRITE setSystemMonitor NOTIFY servicesChanged)
    Q_PROPERTY(QObject *dropService READ dropService WRITE setDropService NOTIFY servicesChanged)
    // Connected screens; a later, different count raises a notice. Zero or
    // less means not known yet.
    Q_PROPERTY(int screenCount READ screenCount WRITE setScreenCount NOTIFY screenCountChanged)

    // Each slide's presentation (see LiveSlides::presentation).
    Q_PROPERTY(QVariantList slides READ slides NOTIFY slidesChanged)
    // A presentation with every key and nothing to show.
    Q_PROPERTY(QVariantMap emptySlide READ emptySlide CONSTANT)
    Q_PROPERTY(int slideCount READ slideCount NOTIFY slidesChanged)
    Q_PROPERTY(int rotationIndex READ rotationIndex NOTIFY rotationIndexChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // Page dots: none below two slides, at most five.
    Q_PROPERTY(int dotCount READ dotCount NOTIFY slidesChanged)
    Q_PROPERTY(bool showVolume READ showVolume NOTIFY showVolumeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)

    Q_PROPERTY(int rotationIntervalMs READ rotationIntervalMs WRITE setRotationIntervalMs NOTIFY timingChanged)
    Q_PROPERTY(int noticeDurationMs READ noticeDurationMs WRITE setNoticeDurationMs NOTIFY timingChanged)

public:
    static constexpr int kRotationIntervalMs = 5000;
    static constexpr int kNoticeDurationMs = 3000;

    explicit LiveStripModel(QObject *parent = nullptr);

    QObject *mediaService() const { return m_media; }
    void setMediaService(QObject *service);
    QObject *pomodoroService() const { return m_pomodoro; }
    void setPomodoroService(QObject *service);
    QObject *calendarService() const { return m_calendar; }
    void setCalendarService(QObject *service);
    QObject *bluetoothService() const { return m_bluetooth; }
    void setBluetoothService(QObject *service);
    QObject *systemMonitor() const { return m_monitor; }
    void setSystemMonitor(QObject *service);
    QObject *dropService() const { return m_drop; }
    void setDropService(QObject *service);
    int screenCount() const { return m_screenCount; }
    void setScreenCount(int count);

    QVariantList slides() const { return m_presented; }
    static QVariantMap emptySlide();
    const QList<LiveSlide> &slideList() const { return m_slides; }
    int slideCount() const { return int(m_slides.size()); }
    int rotationIndex() const { return m_rotationIndex; }
    int currentIndex() const { return LiveSlides::currentIndex(m_rotationIndex, slideCount()); }
    int dotCount() const { return slideCount() >= 2 ? std::min(slideCount(), 5) : 0; }
    bool showVolume() const { return m_showVolume; }
    QString noticeText() const { return m_noticeText; }
    bool hasNotice() const { return !m_noticeText.isNull(); }

    int rotationIntervalMs() const { return m_rotationTimer.interval(); }
    void setRotationIntervalMs(int ms);
    int noticeDurationMs() const { return m_noticeTimer.interval(); }
    void setNoticeDurationMs(int ms);
    const QTimer &rotationTimer() const { return m_rotationTimer; }
    const QTimer &noticeTimer() const { return m_noticeTimer; }

    // The clock the calendar countdown is read against; the system's by default.
    void setClock(const Clock *clock);

    Q_INVOKABLE void advanceSlide();
    Q_INVOKABLE void toggleVolume();
    Q_INVOKABLE void showNotice(const QString &text);
    Q_INVOKABLE void clearNotice();

public Q_SLOTS:
    void onRotationTick();
    // Builds the slides again from the services' current values.
    void rebuild();

Q_SIGNALS:
    void servicesChanged();
    void screenCountChanged();
    void slidesChanged();
    void rotationIndexChanged();
    void currentIndexChanged();
    void showVolumeChanged();
    void noticeChanged();
    void timingChanged();

private Q_SLOTS:
    void onDropStatusChange();

private:
    void observe(QPointer<QObject> &slot, QList<QMetaObject::Connection> &connections, QObject *service);
    void setRotationIndex(int index);
    LiveSources readSources() const;

    QPointer<QObject> m_media;
    QPointer<QObject> m_pomodoro;
    QPointer<QObject> m_calendar;
    QPointer<QObject> m_bluetooth;
    QPointer<QObject> m_monitor;
    QPointer<QObject> m_drop;
    QList<QMetaObject::Connection> m_mediaConnections, m_pomodoroConnections, m_calendarConnections,
        m_bluetoothConnections, m_monitorConnections, m_dropConnections;
    const Clock *m_clock = nullptr;

    QList<LiveSlide> m_slides;
    QVariantList m_presented;
    int m_rotationIndex = 0;
    int m_lastCurrentIndex = 0;
    bool m_showVolume = false;
    QString m_noticeText; // null: no notice
    // The drop status last seen, so only a change to a new text raises a
    // notice (the service announces every assignment).
    QString m_lastDropStatus;
    int m_screenCount = 0;
    QTimer m_rotationTimer;
    QTimer m_noticeTimer;
};
