pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// One group of a grouped form: a header, its rows on a rounded panel, a footer.
ColumnLayout {
    id: section
    property string header
    property string footer
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 6

    SystemPalette { id: pal }

    Label {
        visible: section.header.length > 0
        text: section.header
        textFormat: Text.PlainText
        font.bold: true
        color: pal.windowText
        Layout.leftMargin: 4
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 20
        radius: 8
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.04)
        border.color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.10)
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
        }
    }
    Label {
        visible: section.footer.length > 0
        text: section.footer
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pointSize: Application.font.pointSize * 0.85
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        Layout.fillWidth: true
        Layout.leftMargin: 4
    }
}
