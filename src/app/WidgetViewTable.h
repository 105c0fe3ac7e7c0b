#pragma once

#include "NotchWidgetType.h"

#include <QHash>
#include <QUrl>

// Which QML component shows each widget kind in a zone, and the drop row,
// collapsed strip and notice layer faces. A kind without a view shows an
// empty area of its zone's width.
//
// The loaded view gets those of these properties it declares (plain, not
// required): media, system, weather, cal, todo, notes, pomodoro, bluetooth,
// drop (the services) and kind (the raw string). The drop row gets
// `service` (the drop service) and `session` (the drag); the strip gets cornerRadius, mediaService,
// pomodoroService, calendarService, bluetoothService, systemMonitor,
// dropService. The notice layer, drawn above every face of a window, gets
// notice (the window's OverlayNotice), notchState, dragSession and
// expandedTopPadding.
class WidgetViewTable
{
public:
    // The views of every Brimlet module (their QML plugins must be linked).
    static WidgetViewTable builtIn();

    void setView(NotchWidgetType kind, const QUrl &component);
    QUrl view(NotchWidgetType kind) const { return m_kinds.value(int(kind)); }
    void setDropRow(const QUrl &component) { m_dropRow = component; }
    QUrl dropRow() const { return m_dropRow; }
    void setCollapsedStrip(const QUrl &component) { m_collapsedStrip = component; }
    QUrl collapsedStrip() const { return m_collapsedStrip; }
    void setNoticeLayer(const QUrl &component) { m_noticeLayer = component; }
    QUrl noticeLayer() const { return m_noticeLayer; }

private:
    QHash<int, QUrl> m_kinds;
    QUrl m_dropRow;
    QUrl m_collapsedStrip;
    QUrl m_noticeLayer;
};
