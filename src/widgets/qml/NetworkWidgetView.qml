pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// Upload and download rates.
Item {
    id: root

    // The shared SystemMonitorService.
    property SystemMonitorService system: null

    implicitWidth: rows.implicitWidth
    implicitHeight: rows.implicitHeight

    component RateRow: Row {
        id: rateRow
        property string symbol
        property color tint
        property real rate
        property alias rateText: label.text
        spacing: 4
        SymbolGlyph {
            width: 12
            anchors.verticalCenter: parent.verticalCenter
            symbol: rateRow.symbol
            size: 9
            color: rateRow.tint
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: WidgetFormats.formatRate(rateRow.rate)
            font.family: WidgetFormats.monospaceFamily
            font.pixelSize: 10
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }

    Column {
        id: rows
        anchors.centerIn: parent
        spacing: 4

        RateRow {
            objectName: "upRow"
            symbol: "arrow.up"
            tint: Qt.rgba(0.3, 0.9, 0.5, 1)
            rate: root.system ? root.system.netUpKBs : 0
        }
        RateRow {
            objectName: "downRow"
            symbol: "arrow.down"
            tint: Qt.rgba(0.3, 0.7, 1.0, 1)
            rate: root.system ? root.system.netDownKBs : 0
        }
    }
}
