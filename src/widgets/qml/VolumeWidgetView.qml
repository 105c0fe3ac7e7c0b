pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// The output volume as a speaker symbol and a percentage between a
// step-down and a step-up button.
Item {
    id: root

    // The shared SystemMonitorService.
    property SystemMonitorService system: null
    readonly property real volume: system ? system.volume : 0

    implicitWidth: 118
    implicitHeight: 40

    // A zone too narrow for the whole row leaves out the speaker symbol,
    // then narrows the percentage and the buttons (2 points from each side).
    readonly property real room: Math.max(0, width - 4)
    readonly property bool showSpeaker: room >= 18 + 2 * 20 + 34
    readonly property real percentWidth: Math.min(34, percentText.implicitWidth + 2,
                                                  Math.max(0, room - (showSpeaker ? 18 : 0)))
    readonly property real buttonWidth: Math.max(0, Math.min(20, (room - (showSpeaker ? 18 : 0) - percentWidth) / 2))

    component StepButton: Item {
        id: button
        property string symbol
        signal clicked()
        width: root.buttonWidth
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
        // Tighter in a narrow zone, so the buttons stay inside it.
        spacing: Math.max(0, Math.min(6, (root.room - (root.showSpeaker ? 18 : 0) - 2 * root.buttonWidth
                                          - root.percentWidth) / (root.showSpeaker ? 3 : 2)))

        SymbolGlyph {
            objectName: "speakerSymbol"
            visible: root.showSpeaker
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
            id: percentText
            objectName: "percentText"
            width: root.percentWidth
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
