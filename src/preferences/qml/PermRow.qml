pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// One permission: what it powers, its state, what to do where it is not
// granted, and the button that does it where Brimlet can.
RowLayout {
    id: row
    required property PreferencesContext context
    required property var permission
    signal act()

    Layout.fillWidth: true
    spacing: 10
    SystemPalette { id: pal }
    readonly property color secondary: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)

    SymbolText {
        context: row.context
        name: row.permission.icon
        color: row.secondary
        font.pixelSize: 16
        Layout.preferredWidth: 20
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
    }
    ColumnLayout {
        spacing: 1
        Layout.fillWidth: true
        Label {
            text: row.permission.title
            textFormat: Text.PlainText
        }
        Label {
            text: row.permission.detail
            textFormat: Text.PlainText
            font.pointSize: Application.font.pointSize * 0.85
            color: row.secondary
        }
        Label {
            objectName: "hint"
            visible: text.length > 0
            text: row.permission.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pointSize: Application.font.pointSize * 0.85
            color: pal.windowText
            Layout.fillWidth: true
            Layout.topMargin: 2
        }
    }
    Row {
        spacing: 4
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 3
        Rectangle {
            objectName: "dot"
            width: 8
            height: 8
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            // Granted, denied, not requested, checking.
            color: ["#34c759", "#ff3b30", "#ff9500", "#8e8e93"][row.permission.status]
        }
        Label {
            objectName: "badge"
            text: row.permission.badge
            textFormat: Text.PlainText
            font.pointSize: Application.font.pointSize * 0.85
            color: row.secondary
        }
    }
    Button {
        objectName: "actionButton"
        visible: text.length > 0
        text: row.permission.actionText
        flat: true
        font.pointSize: Application.font.pointSize * 0.85
        palette.buttonText: pal.highlight
        Layout.alignment: Qt.AlignTop
        onClicked: row.act()
    }
}
