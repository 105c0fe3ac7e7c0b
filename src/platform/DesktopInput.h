#pragma once

#include "DragWatcher.h"
#include "GlobalInputHub.h"

#include <QtGlobal>

#include <memory>
#include <optional>

// The global input hub and drag watcher of this session: X11's when Qt runs
// on xcb, else ones that deliver nothing (hover then works from the
// windows' own enter and leave events). Made once the application object
// exists.
class DesktopInput
{
public:
    DesktopInput();
    ~DesktopInput();
    DesktopInput(const DesktopInput &) = delete;
    DesktopInput &operator=(const DesktopInput &) = delete;

    GlobalInputHub &inputHub() const { return *m_inputHub; }
    DragWatcher &dragWatcher() const { return *m_dragWatcher; }

private:
    std::unique_ptr<GlobalInputHub> m_inputHub;
    // Goes first: it reads the hub's events.
    std::unique_ptr<DragWatcher> m_dragWatcher;
};

// Whether a compositor draws transparent windows; without one, overlay
// windows are shaped to their outline.
bool desktopHasCompositor();

// The window that holds the keyboard focus now (X11's input focus, which
// may also be PointerRoot), or nothing where it cannot be read.
std::optional<quint32> desktopInputFocus();
// Gives the keyboard focus back to `previous` while `current` still holds
// it. X11 refuses a window that has gone or is no longer mapped; the focus
// then follows the pointer.
void returnInputFocus(quint32 previous, quint32 current);
