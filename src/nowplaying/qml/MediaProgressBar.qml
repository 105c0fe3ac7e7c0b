pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.NowPlaying

// A thin bar with the elapsed and total time below it.
Item {
    id: bar

    property real duration: 0
    property real elapsedAtFetch: 0
    // Milliseconds since the epoch, as `now`.
    property real fetchTimestamp: 0
    property bool isPlaying: false
    property real now: Date.now()
    property real barHeight: 3

    readonly property real elapsed: NowPlayingFormat.elapsed(isPlaying, duration, elapsedAtFetch, fetchTimestamp, now)
    readonly property real fraction: NowPlayingFormat.fillFraction(duration, elapsed)
    readonly property string elapsedText: NowPlayingFormat.formatTime(elapsed)
    readonly property string durationText: NowPlayingFormat.formatTime(duration)

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 2

        Item {
            width: parent.width
            height: bar.barHeight + 2

            Rectangle {
                width: parent.width
                height: bar.barHeight
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            Rectangle {
                objectName: "progressFill"
                width: Math.max(0, parent.width * bar.fraction)
                height: bar.barHeight
                radius: height / 2
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }

        Item {
            objectName: "progressLabels"
            visible: bar.duration > 0
            width: parent.width
            height: visible ? elapsedLabel.implicitHeight : 0

            Text {
                id: elapsedLabel
                textFormat: Text.PlainText
                text: bar.elapsedText
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.35)
            }
            Text {
                anchors.right: parent.right
                textFormat: Text.PlainText
                text: bar.durationText
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
    }
}
