pragma ComponentBehavior: Bound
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
            spacing: 0
            // Left out where it would crowd the percentage.
            Text {
                visible: parent.width - 8 - dayPercent.implicitWidth >= implicitWidth
                textFormat: Text.PlainText
                text: "Day"
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
            Text {
                id: dayPercent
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
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: WidgetFormats.dayRemainingText(clock.now)
            font.pixelSize: 9
            color: Qt.rgba(1, 1, 1, 0.35)
        }
    }
}
