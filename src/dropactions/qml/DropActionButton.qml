pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.DropActions

// One drop action's tile: its symbol over its title, enlarged and in the
// action's colour while the drag hovers it.
Item {
    id: tile

    required property string actionRaw
    property bool isHovered: false

    readonly property color tint: DropActionsUi.tint(actionRaw)

    implicitHeight: content.implicitHeight + 12
    scale: isHovered ? 1.06 : 1.0

    Behavior on scale {
        NumberAnimation { duration: 200; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: tile.isHovered ? Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.18) : Qt.rgba(1, 1, 1, 0.05)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    Column {
        id: content
        anchors.centerIn: parent
        spacing: 3

        Text {
            objectName: "symbol"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: DropActionsUi.glyph(tile.actionRaw)
            font.family: DropActionsUi.iconFontFamily
            font.pixelSize: tile.isHovered ? 16 : 13
            font.weight: Font.DemiBold
            color: tile.isHovered ? tile.tint : Qt.rgba(1, 1, 1, 0.65)
        }

        Text {
            objectName: "title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, tile.width)
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: DropActionsUi.title(tile.actionRaw)
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 7
            font.weight: tile.isHovered ? Font.DemiBold : Font.Normal
            color: tile.isHovered ? tile.tint : Qt.rgba(1, 1, 1, 0.45)
        }
    }
}
