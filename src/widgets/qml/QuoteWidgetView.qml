pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// The quote of the day and its author.
Item {
    id: root

    implicitWidth: 150
    implicitHeight: 60

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "quoteText"
            width: parent.width
            textFormat: Text.PlainText
            text: WidgetFormats.quoteText()
            font.pixelSize: 10
            font.weight: Font.Medium
            font.italic: true
            color: Qt.rgba(1, 1, 1, 0.9)
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "authorText"
            width: parent.width
            textFormat: Text.PlainText
            text: WidgetFormats.quoteAuthorLine()
            font.pixelSize: 8
            color: Qt.rgba(1, 1, 1, 0.4)
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
}
