pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// The time of day over the date, updated every second.
Item {
    id: root

    implicitWidth: 150
    implicitHeight: 80

    WidgetClock {
        id: clock
        objectName: "clock"
        interval: 1000
    }

    Column {
        anchors.centerIn: parent
        spacing: 1

        Text {
            objectName: "timeText"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: WidgetFormats.clockTime(clock.now)
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            objectName: "dateText"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: WidgetFormats.clockDate(clock.now)
            font.pixelSize: 9
            color: Qt.rgba(1, 1, 1, 0.5)
        }
    }
}
