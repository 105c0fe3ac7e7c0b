#pragma once

#include <QLoggingCategory>

// One category per area. Debug lines stay off unless QT_LOGGING_RULES
// turns them on ("brimlet.*.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcAppDelegate)
Q_DECLARE_LOGGING_CATEGORY(lcNowPlaying)
Q_DECLARE_LOGGING_CATEGORY(lcWindowController)
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)
// Brimlet's own areas beyond those above.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcDropActions)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace Log {
// Category, level and message to stderr; journald picks stderr up.
void installMessagePattern();
} // namespace Log
