#pragma once

#include "Clock.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

class EventStore;
struct StoreEvent;

// One timed event as the views show it.
class CalendarEventInfo
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QDateTime startDate MEMBER startDate CONSTANT)
    Q_PROPERTY(QDateTime endDate MEMBER endDate CONSTANT)
    Q_PROPERTY(bool isAllDay MEMBER isAllDay CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
public:
    // The store's identifier; a fresh upper-case UUID where it has none.
    QString id;
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    // The calendar's colour, system blue where it has none.
    QColor color;

    static QColor systemBlue() { return QColor(0x00, 0x7a, 0xff); }
    static CalendarEventInfo fromStore(const StoreEvent &event);

    bool isInProgress(const QDateTime &now) const { return startDate <= now && endDate > now; }

    // "now", "5m", "1h 0m" from a number of seconds.
    static QString durationText(double seconds);
    // "Ends 50m" while in progress, else "In 25m".
    QString countdownText(const QDateTime &now) const;
    Q_INVOKABLE QString countdownText() const { return countdownText(QDateTime::currentDateTime()); }
    // "9:30 AM – 10:15 AM", or "All day".
    Q_INVOKABLE QString timeText() const;

    friend bool operator==(const CalendarEventInfo &a, const CalendarEventInfo &b)
    {
        return a.id == b.id && a.title == b.title && a.startDate == b.startDate && a.endDate == b.endDate
            && a.isAllDay == b.isAllDay && a.color == b.color;
    }
    friend bool operator!=(const CalendarEventInfo &a, const CalendarEventInfo &b) { return !(a == b); }
};

// Timed calendar events of the next 24 hours.
class CalendarService : public QObject
{
    Q_OBJECT
    // CalendarEventInfo, or undefined when there is none.
    Q_PROPERTY(QVariant nextEvent READ nextEventValue NOTIFY nextEventChanged)
    Q_PROPERTY(QVariant currentEvent READ currentEventValue NOTIFY currentEventChanged)
    // Timed events in the next 24 hours (not only today's).
    Q_PROPERTY(int todayCount READ todayCount NOTIFY todayCountChanged)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)
public:
    static constexpr int kRefreshIntervalMs = 60'000;
    static constexpr qint64 kWindowSecs = 24 * 3600;

    // Without a store: never authorised, nothing to show.
    explicit CalendarService(QObject *parent = nullptr);
    // Asks for access on its first event-loop turn, then refreshes every
    // `refreshIntervalMs`.
    CalendarService(EventStore *store, const Clock &clock, QObject *parent = nullptr,
                    int refreshIntervalMs = kRefreshIntervalMs);

    const std::optional<CalendarEventInfo> &nextEvent() const { return m_nextEvent; }
    const std::optional<CalendarEventInfo> &currentEvent() const { return m_currentEvent; }
    QVariant nextEventValue() const;
    QVariant currentEventValue() const;
    int todayCount() const { return m_todayCount; }
    bool isAuthorized() const { return m_isAuthorized; }

    Q_INVOKABLE void refresh();
    void requestAccess();

Q_SIGNALS:
    void nextEventChanged();
    void currentEventChanged();
    void todayCountChanged();
    void isAuthorizedChanged();

private:
    void apply(const QDateTime &now, const QList<StoreEvent> &events);

    EventStore *m_store = nullptr;
    const Clock &m_clock;
    QTimer m_timer;
    std::optional<CalendarEventInfo> m_nextEvent;
    std::optional<CalendarEventInfo> m_currentEvent;
    int m_todayCount = 0;
    bool m_isAuthorized = false;
};
