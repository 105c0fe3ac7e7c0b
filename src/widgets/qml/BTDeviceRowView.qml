pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// One connected device: kind symbol, name and, when known, its battery.
RowLayout {
    id: row

    property string name
    property string symbol
    property bool hasBattery: false
    property string batteryText
    property string batterySymbol
    property color batteryColor: Qt.rgba(1, 1, 1, 0.5)

    spacing: 6

    SymbolGlyph {
        symbol: row.symbol
        size: 11
        color: Qt.rgba(1, 1, 1, 0.7)
        Layout.preferredWidth: row.width < 60 ? 12 : 16
    }
    Text {
        objectName: "deviceName"
        text: row.name
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: Qt.rgba(1, 1, 1, 0.85)
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
    // Left out where it would leave the name no room.
    RowLayout {
        objectName: "batteryLabel"
        visible: row.hasBattery && row.width - 16 - 12 - implicitWidth >= 24
        spacing: 3
        Text {
            objectName: "batteryText"
            text: row.batteryText
            font.pixelSize: 8
            font.weight: Font.Medium
            color: row.batteryColor
        }
        SymbolGlyph {
            objectName: "batterySymbol"
            symbol: row.batterySymbol
            size: 10
            color: row.batteryColor
        }
    }
}
