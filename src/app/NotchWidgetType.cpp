/*
 * Maps widget kinds to their texts and back through one constant table. Lookups by kind index the
 * table directly, while lookups by raw string scan it, and the JSON functions build on those two
 * directions.
 */
#include "NotchWidgetType.h"

#include <array>

namespace {
struct Row {
    NotchWidgetType kind;
    const char *raw;
    const char *displayName;
    const char *icon;
};

// Rows must stand in the order of the enumerators, because row() uses the kind's value as the
// index: Clock has the value 2 and finds the third row. A new kind needs its row at the matching
// position and a larger array size.
constexpr std::array<Row, 16> kRows{{
    {NotchWidgetType::None, "none", "Empty", "minus"},
    {NotchWidgetType::Media, "media", "Media", "music.note"},
    {NotchWidgetType::Clock, "clock", "Clock", "clock"},
    {NotchWidgetType::Volume, "volume", "Volume", "speaker.wave.2"},
    {NotchWidgetType::Network, "network", "Network", "network"},
    {NotchWidgetType::Weather, "weather", "Weather", "cloud.sun"},
    {NotchWidgetType::DayProgress, "dayProgress", "Day Progress", "sun.horizon"},
    {NotchWidgetType::Quote, "quote", "Quote", "quote.bubble"},
    {NotchWidgetType::AppLauncher, "appLauncher", "App Launcher", "square.grid.2x2"},
    {NotchWidgetType::QuickToggle, "quickToggle", "Quick Toggles", "switch.2"},
    {NotchWidgetType::Calendar, "calendar", "Calendar", "calendar"},
    {NotchWidgetType::Todo, "todo", "Todo", "checklist"},
    {NotchWidgetType::Pomodoro, "pomodoro", "Pomodoro", "timer"},
    {NotchWidgetType::Bluetooth, "bluetooth", "Bluetooth", "wave.3.right"},
    {NotchWidgetType::SystemMonitor, "systemMonitor", "System Monitor", "gauge.medium"},
    {NotchWidgetType::DropActions, "dropActions", "Drop Actions", "tray.fill"},
}};

// The index is not checked, so the kind must be a declared enumerator.
const Row &row(NotchWidgetType kind)
{
    return kRows[static_cast<size_t>(kind)];
}
} // namespace

namespace NotchWidgetTypes {

const QList<NotchWidgetType> &allCases()
{
    // Built on the first call and kept for the process, so the returned reference stays valid.
    static const QList<NotchWidgetType> all = [] {
        QList<NotchWidgetType> list;
        for (const Row &r : kRows)
            list.append(r.kind);
        return list;
    }();
    return all;
}

QString rawValue(NotchWidgetType kind)
{
    return QString::fromLatin1(row(kind).raw);
}

std::optional<NotchWidgetType> fromRawValue(const QString &raw)
{
    // The first match wins, so raw strings must be unique for a kind to survive the round trip.
    for (const Row &r : kRows) {
        if (raw == QLatin1String(r.raw))
            return r.kind;
    }
    return std::nullopt;
}

QString displayName(NotchWidgetType kind)
{
    return QString::fromLatin1(row(kind).displayName);
}

QString icon(NotchWidgetType kind)
{
    return QString::fromLatin1(row(kind).icon);
}

QJsonValue toJson(NotchWidgetType kind)
{
    return rawValue(kind);
}

std::optional<NotchWidgetType> fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // The fallback sits here and not in fromRawValue, which stays strict. Thus "foo" becomes None
    // and its profile still loads, while the number 7 is absent and fails it.
    return fromRawValue(value.toString()).value_or(NotchWidgetType::None);
}

} // namespace NotchWidgetTypes
