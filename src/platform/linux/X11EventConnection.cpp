/*
 * Opens a separate X connection and pumps it from the Qt event loop. When the socket becomes
 * readable, drain() hands events to every listener whose context still lives, then matches replies
 * to the waiting handlers in the order they were registered. Handlers may queue new requests,
 * which drain() flushes before it returns.
 */
#include "X11EventConnection.h"

#include "Log.h"

#include <QSocketNotifier>

#include <xcb/xcbext.h>

#include <cstdlib>

X11EventConnection::X11EventConnection(QObject *parent)
    : QObject(parent)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        qCWarning(lcPlatform) << "no X11 connection for global input; hover works inside the overlay only";
        if (c)
            xcb_disconnect(c);
        return;
    }
    // The display string picks the screen: ":0.1" gives screenNumber 1, so the loop steps once. If
    // the list runs out first, rem is 0 and the object stays invalid.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = it.data->root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11EventConnection::drain);
}

X11EventConnection::~X11EventConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11EventConnection::whenReplied(QObject *context, unsigned int sequence, ReplyHandler handler)
{
    // Register in the order the requests were sent: drain() only polls the front entry, so one
    // waiting there holds back those behind it.
    m_pending.push_back({sequence, context, std::move(handler)});
}

void X11EventConnection::flush()
{
    if (m_connection)
        xcb_flush(m_connection);
}

void X11EventConnection::drain()
{
    if (!m_connection)
        return;
    if (xcb_connection_has_error(m_connection)) {
        qCWarning(lcPlatform) << "X11 connection for global input lost";
        // A broken socket can keep reporting itself readable, which would call drain() over and
        // over.
        m_notifier->setEnabled(false);
        return;
    }
    // Taking a reply may read more events off the socket, so go round until
    // neither queue moves.
    bool progressed = true;
    bool first = true;
    while (progressed) {
        progressed = false;
        // Only the first round reads the socket for events; later rounds take what is already
        // queued.
        while (xcb_generic_event_t *event =
                   first ? xcb_poll_for_event(m_connection) : xcb_poll_for_queued_event(m_connection)) {
            progressed = true;
            for (std::size_t i = 0; i < m_eventHandlers.size(); ++i) {
                if (m_eventHandlers[i].context)
                    m_eventHandlers[i].handler(event);
            }
            std::free(event);
        }
        first = false;
        while (!m_pending.empty()) {
            void *reply = nullptr;
            xcb_generic_error_t *error = nullptr;
            // Zero means the reply has not arrived yet. A failed request counts as answered, with
            // error set.
            if (!xcb_poll_for_reply(m_connection, m_pending.front().sequence, &reply, &error))
                break;
            PendingReply pending = std::move(m_pending.front());
            // Removed before its handler runs, so a handler that registers another request finds
            // the queue without this entry.
            m_pending.pop_front();
            progressed = true;
            if (pending.context)
                pending.handler(error ? nullptr : reply);
            // Reply and event memory is freed right after the handlers return, so they must copy
            // what they want to keep.
            std::free(reply);
            std::free(error);
        }
    }
    xcb_flush(m_connection);
}
