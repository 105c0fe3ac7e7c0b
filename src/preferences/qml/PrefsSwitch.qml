pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Fusion

// A switch whose track reads as off in light and dark alike: the style's
// own track is nearly the window's colour in a dark palette.
Switch {
    id: control
    topPadding: 2
    bottomPadding: 2
    SystemPalette { id: pal }

    indicator: Rectangle {
        objectName: "track"
        implicitWidth: 36
        implicitHeight: 20
        x: control.text.length > 0 ? control.leftPadding : (control.width - width) / 2
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? pal.highlight : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.22)
        border.color: control.visualFocus ? pal.highlight
            : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, control.checked ? 0 : 0.3)
        opacity: control.enabled ? 1 : 0.5

        Rectangle {
            objectName: "knob"
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.color: Qt.rgba(0, 0, 0, 0.2)
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
        }
    }
}
