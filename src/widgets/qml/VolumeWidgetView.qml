import QtQuick
import Brimlet.Widgets

// The output volume as a speaker symbol and a percentage between a
// step-down and a step-up button.
Item {
    id: root

    // The shared SystemMonitorService.
    property QtObject system: null
    readonly property real volume: system ? system.volume : 0

    implicitWidth: row.implicitWidth
    implicitHeight: 40

    component StepButton: Item {
        id: button
        property string symbol
        signal clicked()
        width: 20
        height: 20
        SymbolGlyph {
            anchors.centerIn: parent
            symbol: button.symbol
            size: 10
            font.weight: Font.Bold
            color: Qt.rgba(1, 1, 1, 0.75)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        SymbolGlyph {
            objectName: "speakerSymbol"
            width: 18
            anchors.verticalCenter: parent.verticalCenter
            symbol: WidgetFormats.speakerSymbol(root.volume)
            size: 12
            color: Qt.rgba(1, 1, 1, 0.6)
        }
        StepButton {
            objectName: "minusButton"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "minus"
            onClicked: if (root.system) root.system.adjustVolume(-0.1)
        }
        Text {
            objectName: "percentText"
            width: 34
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: WidgetFormats.volumePercentText(root.volume)
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "white"
        }
        StepButton {
            objectName: "plusButton"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "plus"
            onClicked: if (root.system) root.system.adjustVolume(0.1)
        }
    }
}
