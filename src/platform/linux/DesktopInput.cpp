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

DesktopInput DesktopInput::create()
{
    DesktopInput input;
    if (onX11()) {
        auto connection = std::make_shared<X11EventConnection>();
        if (connection->isValid()) {
            auto hub = std::make_unique<X11GlobalInputHub>(connection);
            input.dragWatcher = std::make_unique<X11DragWatcher>(connection, hub.get());
            input.inputHub = std::move(hub);
            return input;
        }
    }
    input.inputHub = std::make_unique<GlobalInputHub>();
    input.dragWatcher = std::make_unique<DragWatcher>();
    return input;
}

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
    std::free(owner);
    std::free(atom);
    return has;
}
