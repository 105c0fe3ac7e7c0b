#pragma once

#include <QFlags>
#include <QObject>
#include <QPointF>

#include <functional>
#include <vector>

// Pointer events anywhere on the desktop, also over other applications'
// windows. One hub is shared by all overlay windows; each registers the
// events it wants and gets a token to remove them with. This base class
// delivers nothing: it stands for platforms without global input, where
// hover works from the windows' own enter and leave events.
class GlobalInputHub : public QObject
{
    Q_OBJECT
public:
    enum Event {
        Moved = 0x1,
        LeftDragged = 0x2,
        RightDragged = 0x4,
        OtherDragged = 0x8,
        LeftUp = 0x10,
    };
    Q_DECLARE_FLAGS(Events, Event)
    // The event and the pointer's global position (Qt coordinates) when it happened.
    using Handler = std::function<void(Event, const QPointF &)>;

    using QObject::QObject;

    // Registers `handler` for `events` until remove() or until `owner` is destroyed.
    int add(QObject *owner, Events events, Handler handler);
    void remove(int token);
    int registrationCount() const { return int(m_registrations.size()); }

    // Whether events are delivered at all on this platform.
    virtual bool isActive() const { return false; }

protected:
    // Hands one event to every registration that asked for it.
    void deliver(Event event, const QPointF &globalPos);

private:
    struct Registration {
        int token;
        QObject *owner;
        Events events;
        Handler handler;
    };
    std::vector<Registration> m_registrations;
    int m_nextToken = 1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GlobalInputHub::Events)
