pragma ComponentBehavior: Bound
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
    required property NotchContext services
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
                            services: panel.services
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
