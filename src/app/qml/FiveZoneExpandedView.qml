import QtQuick
import Brimlet.App

// The expanded panel's content: the band under the screen's top edge, then
// the five zones side by side by their weights, 14 points in from the sides,
// clear of the outline's 12-point corners.
Item {
    id: panel

    required property string farLeftWidget
    required property string leftWidget
    required property string centerWidget
    required property string rightWidget
    required property string farRightWidget
    required property QtObject mediaService
    required property QtObject systemMonitor
    required property QtObject weatherService
    required property QtObject calendarService
    required property QtObject todoService
    required property QtObject notesService
    required property QtObject pomodoroService
    required property QtObject bluetoothService
    required property QtObject dropService
    required property real farLeftZoneWidth
    required property real leftZoneWidth
    required property real centerZoneWidth
    required property real rightZoneWidth
    required property real farRightZoneWidth
    required property real expandedTopPadding

    readonly property var kinds: [farLeftWidget, leftWidget, centerWidget, rightWidget, farRightWidget]
    readonly property var zoneWidths: ZoneLayout.widths(width, [farLeftZoneWidth, leftZoneWidth, centerZoneWidth,
                                                                rightZoneWidth, farRightZoneWidth])

    Column {
        anchors.fill: parent
        spacing: 0

        Item {
            width: parent.width
            height: panel.expandedTopPadding
        }

        Item {
            id: zoneArea
            width: parent.width
            height: Math.max(0, parent.height - panel.expandedTopPadding)

            Row {
                objectName: "zoneRow"
                x: 14
                height: parent.height
                spacing: 0

                Repeater {
                    model: 5
                    delegate: Row {
                        id: cell
                        required property int index
                        height: zoneArea.height
                        ZoneSlot {
                            objectName: "zone" + cell.index
                            width: panel.zoneWidths[cell.index]
                            height: parent.height
                            type: panel.kinds[cell.index]
                            media: panel.mediaService
                            system: panel.systemMonitor
                            weather: panel.weatherService
                            cal: panel.calendarService
                            todo: panel.todoService
                            notes: panel.notesService
                            pomodoro: panel.pomodoroService
                            bluetooth: panel.bluetoothService
                            drop: panel.dropService
                        }
                        ZoneDivider {
                            visible: cell.index < 4
                            width: visible ? 1 : 0
                            height: parent.height
                        }
                    }
                }
            }
        }
    }
}
