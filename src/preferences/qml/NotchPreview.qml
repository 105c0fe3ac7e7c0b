import QtQuick
import QtQuick.Shapes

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
    // Square at the top, quadratic bottom corners, the radius as given.
    Shape {
        id: notch
        objectName: "notch"
        width: preview.notchWidth
        height: preview.notchHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        antialiasing: true
        ShapePath {
            fillColor: "black"
            strokeColor: "transparent"
            fillRule: ShapePath.WindingFill
            startX: 0; startY: 0
            PathLine { x: notch.width; y: 0 }
            PathLine { x: notch.width; y: notch.height - preview.cornerRadius }
            PathQuad { x: notch.width - preview.cornerRadius; y: notch.height; controlX: notch.width; controlY: notch.height }
            PathLine { x: preview.cornerRadius; y: notch.height }
            PathQuad { x: 0; y: notch.height - preview.cornerRadius; controlX: 0; controlY: notch.height }
            PathLine { x: 0; y: 0 }
        }
    }
}
