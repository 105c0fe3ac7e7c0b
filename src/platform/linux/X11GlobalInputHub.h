#pragma once

#include "GlobalInputHub.h"

#include <QPointF>

#include <memory>
#include <vector>

class X11EventConnection;

// XInput 2 raw motion and button events on the root window. Raw events reach
// us whatever window the pointer is over, also during another client's
// grab. They carry no position, so the hub asks for the pointer position
// (one query in flight at most) and hands the event out with its answer.
class X11GlobalInputHub final : public GlobalInputHub
{
    Q_OBJECT
public:
    explicit X11GlobalInputHub(std::shared_ptr<X11EventConnection> connection, QObject *parent = nullptr);

    bool isActive() const override { return m_active; }
    bool isLeftButtonDown() const { return m_buttons & 1u; }

private:
    void handleEvent(const void *event);
    void requestPosition(quint32 buttons);
    static Event eventFor(quint32 buttons);
    void requestPointerMapping();
    // Raw events give the physical button; left-handed setups swap them.
    int logicalButton(int physical) const;

    std::shared_ptr<X11EventConnection> m_connection;
    bool m_active = false;
    quint8 m_opcode = 0;
    // Bit n-1 set while logical button n (1 to 3, 8 and up) is down.
    quint32 m_buttons = 0;
    std::vector<quint8> m_mapping;
    bool m_positionQueryInFlight = false;
    // The buttons held at the motion the query answers, and at the latest
    // motion that came while it was in flight.
    quint32 m_queryButtons = 0;
    bool m_motionWaiting = false;
    quint32 m_waitingButtons = 0;
    // A left release that came while a query was in flight goes out after
    // its answer, so no drag event ever follows the release.
    bool m_leftUpWaiting = false;
    QPointF m_lastPosition;
};
