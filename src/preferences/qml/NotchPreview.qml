pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.App

// The collapsed notch at the preview's scale, hanging from the top of a
// light backdrop.
Item {
    id: preview
    // Already scaled, in points.
    property real notchWidth
    property real notchHeight
    property real cornerRadius

    implicitHeight: 64
    SystemPalette { id: pal }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
    }
    // The overlay's own outline: square top, quadratic bottom corners.
    BottomRoundedShape {
        objectName: "notch"
        width: preview.notchWidth
        height: preview.notchHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        radius: preview.cornerRadius
        color: "black"
    }
}
