/*
 * Turns raw X11 pointer events on the root window into hub events that carry a position. The
 * constructor selects the events and registers handleEvent, which keeps the mask of held buttons
 * and, on motion, calls requestPosition; the reply handler there delivers the event. Motion that
 * comes during a query folds into one follow-up query, so a fast mouse cannot pile up round trips.
 * Both handlers share the flags for the query in flight, the waiting motion and the waiting left
 * release, which keep drag, release and later motion in order.
 */
#include "X11GlobalInputHub.h"

#include "Log.h"
#include "X11EventConnection.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xinput.h>

namespace {
// Root coordinates are device pixels; Qt scales each screen about its own
// origin by its device pixel ratio.
QPointF toLogical(const QPointF &native)
{
    // A screen at origin (1920, 0) with logical size 1280x720 and ratio 2 covers native x from
    // 1920 to 4480. Native (2920, 500) lies in it and becomes (1920 + 1000 / 2, 500 / 2) = (2420,
    // 250). A point on no screen comes back unscaled.
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        const qreal ratio = screen->devicePixelRatio();
        const QPointF origin = screen->geometry().topLeft();
        const QRectF nativeRect(origin, QSizeF(screen->geometry().size()) * ratio);
        if (nativeRect.contains(native))
            return origin + (native - origin) / ratio;
    }
    return native;
}
} // namespace

X11GlobalInputHub::X11GlobalInputHub(std::shared_ptr<X11EventConnection> connection, QObject *parent)
    : GlobalInputHub(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || !m_connection->isValid())
        return;
    xcb_connection_t *c = m_connection->connection();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) {
        qCWarning(lcPlatform) << "no XInput extension; the overlay sees the pointer only over its windows";
        return;
    }
    m_opcode = ext->major_opcode;
    // Announce XI 2.2 first, or the server refuses XI2 requests.
    xcb_input_xi_query_version(c, 2, 2);
    // The request reads the mask bits straight after the header, so the two must stay adjacent;
    // mask_len counts 32-bit words.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
        | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    xcb_input_xi_select_events(c, m_connection->root(), 1, &mask.head);
    // Mapping changes arrive as MappingNotify on every connection.
    m_connection->addEventHandler(this, [this](const xcb_generic_event_t *event) { handleEvent(event); });
    requestPointerMapping();
    m_connection->flush();
    m_active = true;
}

void X11GlobalInputHub::requestPointerMapping()
{
    xcb_connection_t *c = m_connection->connection();
    const xcb_get_pointer_mapping_cookie_t cookie = xcb_get_pointer_mapping(c);
    // Until the first answer m_mapping is empty and buttons pass through unmapped; a failed
    // request keeps the old mapping.
    m_connection->whenReplied(this, cookie.sequence, [this](void *reply) {
        if (!reply)
            return;
        auto *r = static_cast<xcb_get_pointer_mapping_reply_t *>(reply);
        const uint8_t *map = xcb_get_pointer_mapping_map(r);
        m_mapping.assign(map, map + xcb_get_pointer_mapping_map_length(r));
    });
}

// With the map {3, 2, 1}, physical 1 gives logical 3. A map value of 0 means a disabled button,
// which handleEvent drops.
int X11GlobalInputHub::logicalButton(int physical) const
{
    if (physical >= 1 && std::size_t(physical) <= m_mapping.size())
        return m_mapping[physical - 1];
    return physical;
}

void X11GlobalInputHub::handleEvent(const void *e)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(e);
    // The top bit marks events made by SendEvent, so it is masked off before comparing.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto *m = static_cast<const xcb_mapping_notify_event_t *>(e);
        if (m->request == XCB_MAPPING_POINTER)
            requestPointerMapping();
        return;
    }
    if (type != XCB_GE_GENERIC)
        return;
    const auto *ge = static_cast<const xcb_ge_generic_event_t *>(e);
    // Extensions share the generic event type; the major opcode tells them apart.
    if (ge->extension != m_opcode)
        return;
    switch (ge->event_type) {
    case XCB_INPUT_RAW_MOTION:
        // A later motion overwrites the buttons stored here, so the follow-up query reports the
        // newest state.
        if (m_positionQueryInFlight) {
            m_motionWaiting = true;
            m_waitingButtons = m_buttons;
        } else {
            requestPosition(m_buttons);
        }
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const auto *b = static_cast<const xcb_input_raw_button_press_event_t *>(e);
        const int button = logicalButton(int(b->detail));
        // 4 to 7 are the wheel: clicks, not buttons held for a drag.
        if (button < 1 || (button >= 4 && button <= 7) || button > 32)
            break;
        // Logical button 8 gives bit 7; the limit of 32 above keeps the shift within the mask.
        const quint32 bit = 1u << (button - 1);
        if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            m_buttons |= bit;
        } else {
            // A release whose press was not seen, such as a button held since before the hub
            // started, sends no LeftUp.
            const bool wasDown = m_buttons & bit;
            m_buttons &= ~bit;
            if (button == 1 && wasDown) {
                if (m_positionQueryInFlight) {
                    // The motion in flight stands for those before the release.
                    m_motionWaiting = false;
                    m_leftUpWaiting = true;
                } else {
                    deliver(LeftUp, m_lastPosition);
                }
            }
        }
        break;
    }
    default:
        break;
    }
}

// Left wins over right, and right over the rest: buttons 1 and 3 together give mask 5 and so
// LeftDragged.
GlobalInputHub::Event X11GlobalInputHub::eventFor(quint32 buttons)
{
    if (buttons & 1u)
        return LeftDragged;
    if (buttons & 4u)
        return RightDragged;
    return buttons ? OtherDragged : Moved;
}

void X11GlobalInputHub::requestPosition(quint32 buttons)
{
    m_positionQueryInFlight = true;
    m_queryButtons = buttons;
    xcb_connection_t *c = m_connection->connection();
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(c, m_connection->root());
    m_connection->whenReplied(this, cookie.sequence, [this](void *reply) {
        // Cleared on a failed reply too, or later motion would wait forever.
        m_positionQueryInFlight = false;
        if (reply) {
            auto *r = static_cast<xcb_query_pointer_reply_t *>(reply);
            m_lastPosition = toLogical(QPointF(r->root_x, r->root_y));
            deliver(eventFor(m_queryButtons), m_lastPosition);
        }
        // If a left release and then another motion arrive during a drag's query, the order is
        // LeftDragged, LeftUp, then Moved from the next query. The release goes out at the last
        // known position even when the query failed.
        if (m_leftUpWaiting) {
            m_leftUpWaiting = false;
            deliver(LeftUp, m_lastPosition);
        }
        // Motion that came while we waited gets one more query.
        if (m_motionWaiting) {
            m_motionWaiting = false;
            requestPosition(m_waitingButtons);
        }
    });
}
