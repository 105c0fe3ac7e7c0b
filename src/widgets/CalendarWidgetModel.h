#pragma once

#include "CalendarService.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Clock;

// What the calendar zone shows: the running event (live), else the next
// one, else an empty notice; without access only a hint. Refreshes the
// service once a minute while it exists.
class CalendarWidgetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The shared CalendarService (null: the access hint shows).
    Q_PROPERTY(CalendarService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(Face face READ face NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QColor eventColor READ eventColor NOTIFY changed)
    // Header text after the dot: "LIVE" while live, else the countdown.
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    // Third row: the countdown while live, else the time range.
    Q_PROPERTY(QString detailText READ detailText NOTIFY changed)
    // "+N" for the other events of the window, empty below two events.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // Flipped at every minute tick.
    Q_PROPERTY(bool tick READ tick NOTIFY changed)
    Q_PROPERTY(int tickIntervalMs READ tickIntervalMs WRITE setTickIntervalMs NOTIFY tickIntervalMsChanged)

public:
    enum Face { AccessHint, EventBlock, EmptyNotice };
    Q_ENUM(Face)

    static constexpr int kTickIntervalMs = 60'000;

    explicit CalendarWidgetModel(QObject *parent = nullptr);

    CalendarService *service() const { return m_service; }
    void setService(CalendarService *service);
    // Wall time for the countdown texts (tests hand in a ManualClock).
    void setClock(const Clock *clock);

    Face face() const;
    bool live() const;
    QString title() const;
    QColor eventColor() const;
    QString headerText() const;
    QString detailText() const;
    QString countText() const { return countText(m_service ? m_service->todayCount() : 0); }
    bool tick() const { return m_tick; }
    int tickIntervalMs() const { return m_timer.interval(); }
    void setTickIntervalMs(int ms);

    static QString countText(int todayCount);

public Q_SLOTS:
    // The minute timer's step: flip `tick`, then refresh the service.
    void minuteTick();

Q_SIGNALS:
    void changed();
    void serviceChanged();
    void tickIntervalMsChanged();

private:
    // The event shown, live or not; nothing without access.
    const std::optional<CalendarEventInfo> &shown() const;

    QPointer<CalendarService> m_service;
    const Clock *m_clock;
    QTimer m_timer;
    bool m_tick = false;
};
