/*
 * Maps widget kinds to the addresses of the QML components that draw them, and fills such a map
 * with the built-in views. A table starts empty; builtIn() fills a local one through the same
 * setters other callers use and returns it by value, so changing one table leaves others as they
 * were. Looking up a kind that was not set gives an empty QUrl.
 */
#include "WidgetViewTable.h"

void WidgetViewTable::setView(NotchWidgetType kind, const QUrl &component)
{
    if (kind == NotchWidgetType::None)
        return; // always an empty area
    // A second call for the same kind replaces the first address, so the last one set wins.
    m_kinds.insert(int(kind), component);
}

WidgetViewTable WidgetViewTable::builtIn()
{
    // Latin-1 is enough because the paths below are plain ASCII.
    const auto view = [](const char *path) { return QUrl(QString::fromLatin1(path)); };
    using K = NotchWidgetType;
    WidgetViewTable t;
    t.setView(K::Media, view("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml"));
    t.setView(K::Clock, view("qrc:/Brimlet/Widgets/ClockWidgetView.qml"));
    t.setView(K::DayProgress, view("qrc:/Brimlet/Widgets/DayProgressWidgetView.qml"));
    t.setView(K::Volume, view("qrc:/Brimlet/Widgets/VolumeWidgetView.qml"));
    t.setView(K::Network, view("qrc:/Brimlet/Widgets/NetworkWidgetView.qml"));
    t.setView(K::Weather, view("qrc:/Brimlet/Widgets/WeatherWidgetView.qml"));
    t.setView(K::Quote, view("qrc:/Brimlet/Widgets/QuoteWidgetView.qml"));
    t.setView(K::Pomodoro, view("qrc:/Brimlet/Widgets/PomodoroWidgetView.qml"));
    t.setView(K::SystemMonitor, view("qrc:/Brimlet/Widgets/SystemMonitorWidgetView.qml"));
    t.setView(K::Calendar, view("qrc:/Brimlet/Widgets/CalendarWidgetView.qml"));
    t.setView(K::Todo, view("qrc:/Brimlet/Widgets/TodoWidgetView.qml"));
    t.setView(K::Bluetooth, view("qrc:/Brimlet/Widgets/BluetoothWidgetView.qml"));
    t.setView(K::DropActions, view("qrc:/Brimlet/Widgets/DropActionsWidgetView.qml"));
    t.setView(K::QuickToggle, view("qrc:/Brimlet/Widgets/QuickToggleWidgetView.qml"));
    t.setView(K::AppLauncher, view("qrc:/Brimlet/Widgets/AppLauncherWidgetView.qml"));
    // These three faces belong to no widget kind, so they have fields of their own outside the
    // hash.
    t.setCollapsedStrip(view("qrc:/Brimlet/Widgets/CollapsedLiveStripView.qml"));
    t.setNoticeLayer(view("qrc:/Brimlet/Widgets/OverlayNoticeLayer.qml"));
    t.setDropRow(view("qrc:/Brimlet/DropActions/DropActionsOverlay.qml"));
    return t;
}
