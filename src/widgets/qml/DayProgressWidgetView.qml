import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// How much of today has passed and how much is left, updated every minute.
Item {
    id: root

    implicitWidth: 150
    implicitHeight: 80

    WidgetClock {
        id: clock
        objectName: "clock"
        interval: 60000
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                textFormat: Text.PlainText
                text: "Day"
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "percentText"
                textFormat: Text.PlainText
                text: WidgetFormats.dayPercentText(clock.now)
                font.pixelSize: 9
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        MiniBar {
            objectName: "dayBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 3
            value: WidgetFormats.dayFraction(clock.now)
            color: Qt.rgba(0.4, 0.6, 1.0, 1)
        }
        Text {
            objectName: "remainingText"
            textFormat: Text.PlainText
            text: WidgetFormats.dayRemainingText(clock.now)
            font.pixelSize: 9
            color: Qt.rgba(1, 1, 1, 0.35)
        }
    }
}
