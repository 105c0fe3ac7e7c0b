#pragma once

#include "NotchWidgetType.h"

#include <QUrl>

// Which QML component shows each widget kind in a zone, and the drop row
// and collapsed strip faces. Each subsystem registers its views once at
// start-up, for example
//   WidgetViewRegistry::registerView(NotchWidgetType::Media,
//       QUrl(QStringLiteral("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml")));
// A kind without a view shows an empty area of its zone's width.
//
// The loaded view gets those of these properties it declares (plain, not
// required): media, system, weather, cal, todo, notes, pomodoro, bluetooth,
// drop (the services) and kind (the raw string). The drop row gets
// `service` (the drop service) and `session` (the drag); the strip gets cornerRadius, mediaService,
// pomodoroService, calendarService, bluetoothService, systemMonitor,
// dropService.
namespace WidgetViewRegistry {
void registerView(NotchWidgetType kind, const QUrl &component);
QUrl view(NotchWidgetType kind);
void registerDropRow(const QUrl &component);
QUrl dropRow();
void registerCollapsedStrip(const QUrl &component);
QUrl collapsedStrip();
// Drawn above every face of a window: gets notice (the window's
// OverlayNotice), notchState, dragSession and expandedTopPadding.
void registerNoticeLayer(const QUrl &component);
QUrl noticeLayer();
// The views of every Brimlet module (their QML plugins must be linked).
void registerBuiltInViews();
} // namespace WidgetViewRegistry
