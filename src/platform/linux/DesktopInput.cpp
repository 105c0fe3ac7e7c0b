/*
 * Chooses the global input and drag watching for the session and offers small X11 queries about
 * the compositor and the keyboard focus. On X11 the hub and the watcher share one event connection
 * of their own, while the free functions use Qt's connection and wait for the server's answer. On
 * other platforms, or when that event connection is not valid, the base classes stand in. A caller
 * reads desktopInputFocus() before taking the focus and hands that value to returnInputFocus()
 * afterwards.
 */
#include "DesktopInput.h"

#include "X11DragWatcher.h"
#include "X11EventConnection.h"
#include "X11GlobalInputHub.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

DesktopInput::DesktopInput()
{
    if (onX11()) {
        auto connection = std::make_shared<X11EventConnection>();
        if (connection->isValid()) {
            auto hub = std::make_unique<X11GlobalInputHub>(connection);
            // The watcher keeps a plain pointer to the hub. Moving the unique_ptr on the next line
            // leaves the hub at the same address, so the pointer stays good as long as m_inputHub
            // holds it.
            m_dragWatcher = std::make_unique<X11DragWatcher>(connection, hub.get());
            m_inputHub = std::move(hub);
            return;
        }
    }
    m_inputHub = std::make_unique<GlobalInputHub>();
    m_dragWatcher = std::make_unique<DragWatcher>();
}

DesktopInput::~DesktopInput() = default;

bool desktopHasCompositor()
{
    if (!onX11())
        return true;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return true;
    // A compositor owns _NET_WM_CM_S<screen>; one round trip, only when a
    // window is created.
    int screen = 0;
    // The screen is the number after the last dot: ":0.1" gives 1, and ":0" has no dot and stays
    // 0.
    if (const char *display = std::getenv("DISPLAY")) {
        if (const char *dot = std::strrchr(display, '.'))
            screen = std::atoi(dot + 1);
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
    const bool has = owner && owner->owner != XCB_NONE;
    // xcb replies are malloc'ed and belong to the caller; free() accepts the null of a failed
    // request.
    std::free(owner);
    std::free(atom);
    return has;
}

namespace {
xcb_connection_t *qtConnection()
{
    if (!onX11())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
} // namespace

std::optional<quint32> desktopInputFocus()
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return std::nullopt;
    // One round trip to the local server, on a click into a field.
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!reply)
        return std::nullopt;
    const quint32 focus = reply->focus;
    std::free(reply);
    return focus;
}

void returnInputFocus(quint32 previous, quint32 current)
{
    xcb_connection_t *c = qtConnection();
    if (!c)
        return;
    const std::optional<quint32> now = desktopInputFocus();
    // Someone else took the focus meanwhile: it stays where it went.
    if (!now || *now != current)
        return;
    // None would leave the keyboard with no window at all.
    const xcb_window_t target = previous == XCB_NONE ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) : previous;
    // The checked form waits for the server's verdict, since the previous window may have been
    // destroyed or hidden meanwhile. The focus then falls back to the window under the pointer.
    xcb_generic_error_t *error =
        xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME));
    if (error) {
        std::free(error);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    }
    // The unchecked fallback request would otherwise stay in the output buffer.
    xcb_flush(c);
}
