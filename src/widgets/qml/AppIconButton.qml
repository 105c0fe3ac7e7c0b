pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// One application of the launcher: its icon, grown while hovered; a click
// starts it.
Item {
    id: button

    property string icon
    property string name
    property bool hovered: hover.hovered
    property real iconSize: 32

    signal clicked()

    implicitWidth: iconSize
    implicitHeight: iconSize

    AppIconImage {
        objectName: "appIcon"
        anchors.fill: parent
        source: button.icon
        fallbackText: button.name
        radius: 8
        scale: button.hovered ? 1.12 : 1
        Behavior on scale { SpringAnimation { spring: 6; damping: 0.45; epsilon: 0.002 } }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: button.clicked() }
}
