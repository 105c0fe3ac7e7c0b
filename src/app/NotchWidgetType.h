#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What one zone of the expanded panel shows. The raw string is the kind's
// identity outside memory: settings, profile JSON, drag payloads.
enum class NotchWidgetType {
    None,
    Media,
    Clock,
    Volume,
    Network,
    Weather,
    DayProgress,
    Quote,
    AppLauncher,
    QuickToggle,
    Calendar,
    Todo,
    Pomodoro,
    Bluetooth,
    SystemMonitor,
    DropActions,
};

namespace NotchWidgetTypes {
// The sixteen kinds in their fixed order.
const QList<NotchWidgetType> &allCases();
QString rawValue(NotchWidgetType kind);
// Exact, case-sensitive match of a raw string; anything else is absent.
std::optional<NotchWidgetType> fromRawValue(const QString &raw);
QString displayName(NotchWidgetType kind);
// Symbol name; the icon font maps it to a glyph.
QString icon(NotchWidgetType kind);

QJsonValue toJson(NotchWidgetType kind);
// A string naming no kind decodes as None; a value that is not a string
// is a decoding error (absent).
std::optional<NotchWidgetType> fromJson(const QJsonValue &value);
} // namespace NotchWidgetTypes
