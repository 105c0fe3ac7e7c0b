pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Brimlet.Widgets

// A volume slider between two speaker symbols, for the collapsed strip.
Item {
    id: root

    // The shared SystemMonitorService.
    property SystemMonitorService monitor: null
    readonly property real volume: monitor ? monitor.volume : 0

    implicitHeight: 16

    SymbolGlyph {
        id: low
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        symbol: "speaker.fill"
        size: 8
        color: Qt.rgba(1, 1, 1, 0.4)
    }
    Slider {
        id: slider
        objectName: "volumeSlider"
        anchors.left: low.right
        anchors.right: high.left
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 14
        padding: 0
        from: 0
        to: 1
        value: root.volume
        // Only the user's movements write; the service's answer moves it back.
        onMoved: if (root.monitor) root.monitor.adjustVolume(WidgetFormats.volumeDelta(value, root.monitor.volume))

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + (slider.availableHeight - height) / 2
            width: slider.availableWidth
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 0.15)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 1.5
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + (slider.availableHeight - height) / 2
            width: 8
            height: 8
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }
    SymbolGlyph {
        id: high
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        symbol: "speaker.wave.3.fill"
        size: 8
        color: Qt.rgba(1, 1, 1, 0.4)
    }
}
