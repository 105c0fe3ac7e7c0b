pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// Processor, memory and disk load as labelled bars, coloured by load.
Item {
    id: root

    // The shared SystemMonitorService.
    property SystemMonitorService system: null

    readonly property real cpuShare: system ? WidgetFormats.cpuShare(system.cpuUsage) : 0
    readonly property real memShare: system ? WidgetFormats.usedShare(system.memUsedGB, system.memTotalGB) : 0
    readonly property real diskShare: system ? WidgetFormats.usedShare(system.diskUsedGB, system.diskTotalGB) : 0

    implicitWidth: 160
    implicitHeight: 80

    component LoadRow: RowLayout {
        id: loadRow
        property string label
        property real share
        property string valueText
        readonly property color loadColor: WidgetFormats.loadColor(share)
        Layout.fillWidth: true
        spacing: 6
        // In a narrow zone the bar goes first, then the value is cut.
        readonly property bool roomForBar: width >= 28 + 40 + 12 + 16
        Text {
            Layout.preferredWidth: loadRow.roomForBar ? 28 : implicitWidth
            textFormat: Text.PlainText
            text: loadRow.label
            font.family: WidgetFormats.monospaceFamily
            font.pixelSize: 8
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.4)
        }
        MiniBar {
            visible: loadRow.roomForBar
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            value: loadRow.share
            color: loadRow.loadColor
        }
        Text {
            objectName: loadRow.objectName + "Value"
            Layout.preferredWidth: loadRow.roomForBar ? 40 : implicitWidth
            Layout.fillWidth: !loadRow.roomForBar
            Layout.minimumWidth: 0
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: loadRow.valueText
            font.family: WidgetFormats.monospaceFamily
            font.pixelSize: 8
            font.weight: Font.Medium
            color: loadRow.loadColor
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        // The header on the line common to all zones: its baseline where a
        // 9-point header's is, 5 points under the top.
        anchors.top: parent.top
        anchors.topMargin: 5 + headerLine.ascent - systemHeader.baselineOffset
        spacing: 5

        FontMetrics {
            id: headerLine
            font.pixelSize: 9
            font.weight: Font.DemiBold
        }
        Text {
            id: systemHeader
            objectName: "zoneHeader"
            Layout.bottomMargin: 1
            textFormat: Text.PlainText
            text: "SYSTEM"
            font.pixelSize: 8
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.35)
        }
        LoadRow {
            objectName: "cpuRow"
            label: "CPU"
            share: root.cpuShare
            valueText: root.system ? WidgetFormats.cpuText(root.system.cpuUsage) : WidgetFormats.cpuText(0)
        }
        LoadRow {
            objectName: "ramRow"
            label: "RAM"
            share: root.memShare
            valueText: WidgetFormats.memText(root.system ? root.system.memUsedGB : 0)
        }
        LoadRow {
            objectName: "diskRow"
            label: "DISK"
            share: root.diskShare
            valueText: root.system ? WidgetFormats.diskFreeText(root.system.diskUsedGB, root.system.diskTotalGB)
                                   : WidgetFormats.diskFreeText(0, 0)
        }
    }
}
