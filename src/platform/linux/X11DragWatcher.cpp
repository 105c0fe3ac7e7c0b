/*
 * Turns each change of the drag selection's owner into a list of local files without blocking the
 * UI thread. The constructor sets up a requestor window and asks for the atoms; listening starts
 * once all those replies are in. From there an owner change leads to convert(), the source's
 * notify to readProperty(), and the reply to finish(), which publishes the result. m_converting
 * and m_requestTime tie the steps together, so late answers to an abandoned request are dropped.
 */
#include "X11DragWatcher.h"

#include "GlobalInputHub.h"
#include "Log.h"
#include "UriList.h"
#include "X11EventConnection.h"

#include <xcb/xfixes.h>

#include <cstring>

X11DragWatcher::X11DragWatcher(std::shared_ptr<X11EventConnection> connection, GlobalInputHub *hub, QObject *parent)
    : DragWatcher(parent)
    , m_connection(std::move(connection))
    , m_hub(hub)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(conversionTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_converting)
            finish({});
    });
    // Without a usable connection the watcher stays inert: no window, no handlers, and a serial
    // that remains 0.
    if (!m_connection || !m_connection->isValid())
        return;
    xcb_connection_t *c = m_connection->connection();
    // xcb caches this reply and owns it, so it must not be freed.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present) {
        qCWarning(lcPlatform) << "no XFixes extension; file drags open the overlay only when they reach it";
        return;
    }
    m_xfixesFirstEvent = ext->first_event;
    // XFixes expects the client to state its version before it makes other requests of the
    // extension.
    xcb_xfixes_query_version(c, 5, 0);

    // Never mapped. It exists to be the requestor whose property receives the converted data, and
    // the destructor uses a nonzero m_window to know there is something to destroy.
    m_window = xcb_generate_id(c);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_connection->root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    m_connection->addEventHandler(this, [this](const xcb_generic_event_t *event) { handleEvent(event); });
    if (m_hub) {
        m_hub->add(this, GlobalInputHub::LeftUp, [this](GlobalInputHub::Event, const QPointF &) {
            if (m_converting)
                m_releasedDuringConversion = true;
        });
    }
    internAtoms();
    m_connection->flush();
}

X11DragWatcher::~X11DragWatcher()
{
    if (m_window && m_connection && m_connection->isValid()) {
        xcb_destroy_window(m_connection->connection(), m_window);
        m_connection->flush();
    }
}

void X11DragWatcher::internAtoms()
{
    xcb_connection_t *c = m_connection->connection();
    const struct {
        const char *name;
        xcb_atom_t *atom;
    } atoms[] = {{"XdndSelection", &m_selection},
                 {"text/uri-list", &m_uriList},
                 {"BRIMLET_DRAG_DATA", &m_property},
                 {"INCR", &m_incr}};
    // Replies are delivered later from the event loop, so the counter reaches 4 before the first
    // one lowers it, and start() runs once, after the fourth.
    for (const auto &a : atoms) {
        ++m_atomsPending;
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(a.name)), a.name);
        xcb_atom_t *target = a.atom;
        m_connection->whenReplied(this, cookie.sequence, [this, target](void *reply) {
            if (reply)
                *target = static_cast<xcb_intern_atom_reply_t *>(reply)->atom;
            if (--m_atomsPending == 0)
                start();
        });
    }
}

void X11DragWatcher::start()
{
    // INCR is not required here: an incremental answer has format 32, so the format check in
    // readProperty() still turns it down.
    if (m_selection == XCB_NONE || m_uriList == XCB_NONE || m_property == XCB_NONE)
        return;
    xcb_xfixes_select_selection_input(m_connection->connection(), m_window, m_selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
}

void X11DragWatcher::handleEvent(const void *e)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(e);
    // The top bit marks events sent by another client with SendEvent, as selection owners do for
    // SelectionNotify; it must be masked off before comparing types.
    const quint8 type = event->response_type & 0x7f;
    if (m_xfixesFirstEvent && type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto *n = static_cast<const xcb_xfixes_selection_notify_event_t *>(e);
        if (n->selection != m_selection || n->owner == XCB_NONE)
            return;
        convert(n->selection_timestamp);
        return;
    }
    if (type == XCB_SELECTION_NOTIFY) {
        const auto *n = static_cast<const xcb_selection_notify_event_t *>(e);
        // The time must match as well: if drag A asked at 100 and drag B at 200, A's late notify
        // carries 100 and is ignored.
        if (!m_converting || n->requestor != m_window || n->selection != m_selection || n->time != m_requestTime)
            return;
        if (n->property == XCB_NONE) {
            finish({}); // the source offers no uri-list: a text drag
            return;
        }
        readProperty();
    }
}

void X11DragWatcher::convert(xcb_timestamp_t time)
{
    // A newer drag replaces an unanswered one.
    m_converting = true;
    m_releasedDuringConversion = false;
    // The owner's own timestamp doubles as the identity of this request in the later checks.
    m_requestTime = time;
    xcb_convert_selection(m_connection->connection(), m_window, m_selection, m_uriList, m_property, time);
    m_connection->flush();
    // start() restarts a running timer, so a replacing drag gets the full timeout.
    m_timeout.start();
}

void X11DragWatcher::readProperty()
{
    xcb_connection_t *c = m_connection->connection();
    // The length counts 32-bit units: 1048576 / 4 = 262144. Anything longer shows up as
    // bytes_after > 0 and is refused whole, not cut short. The leading 1 deletes the property once
    // it is read to the end.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxDataBytes / 4);
    // Captured by value because convert() may overwrite m_requestTime before the reply arrives.
    const xcb_timestamp_t time = m_requestTime;
    m_connection->whenReplied(this, cookie.sequence, [this, time](void *reply) {
        if (!m_converting || time != m_requestTime)
            return;
        auto *r = static_cast<xcb_get_property_reply_t *>(reply);
        if (!r || r->type == m_incr || r->format != 8 || r->bytes_after > 0) {
            finish({});
            return;
        }
        const QByteArray data(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        finish(UriList::parseLocalFiles(data));
    });
    m_connection->flush();
}

void X11DragWatcher::finish(const QList<QUrl> &files)
{
    m_timeout.stop();
    m_converting = false;
    // The list is set before the signal so that receivers read the new files. Failures, text drags
    // and early releases also raise the serial, with an empty list.
    m_files = m_releasedDuringConversion ? QList<QUrl>() : files;
    m_releasedDuringConversion = false;
    ++m_dragSerial;
    qCDebug(lcPlatform) << "drag data read:" << m_files.size() << "file(s)";
    Q_EMIT dragSerialChanged();
}
