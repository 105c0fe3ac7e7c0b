pragma ComponentBehavior: Bound
import QtQuick

// A short notice in a faint capsule, centred over the strip, one line.
Item {
    id: notice

    property string text

    implicitWidth: label.implicitWidth + 18 + 20
    implicitHeight: label.implicitHeight + 6

    Rectangle {
        objectName: "noticeCapsule"
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth + 18, notice.width - 20)
        height: label.implicitHeight + 6
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.12)

        Text {
            id: label
            objectName: "noticeText"
            anchors.fill: parent
            anchors.leftMargin: 9
            anchors.rightMargin: 9
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: notice.text
            font.pixelSize: 9
            font.weight: Font.Medium
            color: "white"
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
}
