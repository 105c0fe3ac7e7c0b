#pragma once

#include "DragWatcher.h"
#include "GlobalInputHub.h"

#include <memory>

// The global input hub and drag watcher of this session: X11's when Qt runs
// on xcb, else ones that deliver nothing (hover then works from the
// windows' own enter and leave events).
struct DesktopInput {
    std::unique_ptr<GlobalInputHub> inputHub;
    std::unique_ptr<DragWatcher> dragWatcher;

    static DesktopInput create();
};

// Whether a compositor draws transparent windows; without one, overlay
// windows are shaped to their outline.
bool desktopHasCompositor();
