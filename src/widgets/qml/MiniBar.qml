pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// A thin bar: a faint capsule track and a capsule fill of `value` (clamped
// to 0...1) of the width in `color`. Fills whatever space it is given.
Item {
    id: bar

    property real value: 0
    property color color: "white"
    readonly property real share: WidgetFormats.miniBarShare(value)

    implicitHeight: 4

    Rectangle {
        objectName: "miniBarTrack"
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.1)
    }
    Rectangle {
        objectName: "miniBarFill"
        height: parent.height
        width: parent.width * bar.share
        radius: height / 2
        color: bar.color
    }
}
