/*
 * Keeps the addresses of the QML views in one table for the whole process: one per widget kind,
 * plus the drop row, the collapsed strip and the notice layer. The register functions write to it
 * and the others read from it; only URLs are stored, and nothing is loaded here. Registration has
 * to come before the lookup, since a reader gets a copy of what is there at that moment.
 */
#include "WidgetViewRegistry.h"

#include <QHash>

namespace {
struct Views {
    QHash<int, QUrl> kinds;
    QUrl dropRow;
    QUrl collapsedStrip;
    QUrl noticeLayer;
};
// Built on the first call, so it is ready even for a registration that runs before main().
Views &views()
{
    static Views v;
    return v;
}
} // namespace

namespace WidgetViewRegistry {

// A second registration for the same kind replaces the first, so a built-in view can be exchanged
// by registering another one after registerBuiltInViews().
void registerView(NotchWidgetType kind, const QUrl &component)
{
    if (kind == NotchWidgetType::None)
        return; // always an empty area
    views().kinds.insert(int(kind), component);
}

// Gives an empty URL for a kind without a view, and so for None, which registerView() never
// stores.
QUrl view(NotchWidgetType kind)
{
    return views().kinds.value(int(kind));
}

void registerDropRow(const QUrl &component)
{
    views().dropRow = component;
}

QUrl dropRow()
{
    return views().dropRow;
}

void registerCollapsedStrip(const QUrl &component)
{
    views().collapsedStrip = component;
}

QUrl collapsedStrip()
{
    return views().collapsedStrip;
}

void registerBuiltInViews()
{
    // This local name hides the lookup function view() inside this function; here view(...) only
    // turns a path into a URL.
    const auto view = [](const char *path) { return QUrl(QString::fromLatin1(path)); };
    using K = NotchWidgetType;
    WidgetViewRegistry::registerView(K::Media, view("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml"));
    WidgetViewRegistry::registerView(K::Clock, view("qrc:/Brimlet/Widgets/ClockWidgetView.qml"));
    WidgetViewRegistry::registerView(K::DayProgress, view("qrc:/Brimlet/Widgets/DayProgressWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Volume, view("qrc:/Brimlet/Widgets/VolumeWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Network, view("qrc:/Brimlet/Widgets/NetworkWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Weather, view("qrc:/Brimlet/Widgets/WeatherWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Quote, view("qrc:/Brimlet/Widgets/QuoteWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Pomodoro, view("qrc:/Brimlet/Widgets/PomodoroWidgetView.qml"));
    WidgetViewRegistry::registerView(K::SystemMonitor, view("qrc:/Brimlet/Widgets/SystemMonitorWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Calendar, view("qrc:/Brimlet/Widgets/CalendarWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Todo, view("qrc:/Brimlet/Widgets/TodoWidgetView.qml"));
    WidgetViewRegistry::registerView(K::Bluetooth, view("qrc:/Brimlet/Widgets/BluetoothWidgetView.qml"));
    WidgetViewRegistry::registerView(K::DropActions, view("qrc:/Brimlet/Widgets/DropActionsWidgetView.qml"));
    WidgetViewRegistry::registerView(K::QuickToggle, view("qrc:/Brimlet/Widgets/QuickToggleWidgetView.qml"));
    WidgetViewRegistry::registerView(K::AppLauncher, view("qrc:/Brimlet/Widgets/AppLauncherWidgetView.qml"));
    WidgetViewRegistry::registerCollapsedStrip(view("qrc:/Brimlet/Widgets/CollapsedLiveStripView.qml"));
    WidgetViewRegistry::registerNoticeLayer(view("qrc:/Brimlet/Widgets/OverlayNoticeLayer.qml"));
    WidgetViewRegistry::registerDropRow(view("qrc:/Brimlet/DropActions/DropActionsOverlay.qml"));
}

// As with the drop row and the strip, there is one slot: the last call wins, and an empty URL
// clears it.
void registerNoticeLayer(const QUrl &component)
{
    views().noticeLayer = component;
}

QUrl noticeLayer()
{
    return views().noticeLayer;
}

} // namespace WidgetViewRegistry
