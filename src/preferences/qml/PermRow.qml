import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// One permission: what it powers, its state, and the desktop's settings page.
RowLayout {
    id: row
    required property PreferencesContext context
    required property var permission
    signal openSettings()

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
    }
    ColumnLayout {
        spacing: 1
        Label {
            text: row.permission.title
            textFormat: Text.PlainText
        }
        Label {
            text: row.permission.detail
            textFormat: Text.PlainText
            font.pointSize: Qt.application.font.pointSize * 0.85
            color: row.secondary
        }
    }
    Item { Layout.fillWidth: true }
    Row {
        spacing: 4
        Rectangle {
            objectName: "dot"
            width: 8
            height: 8
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            // Granted, denied, not requested.
            color: ["#34c759", "#ff3b30", "#ff9500"][row.permission.status]
        }
        Label {
            objectName: "badge"
            text: row.permission.badge
            textFormat: Text.PlainText
            font.pointSize: Qt.application.font.pointSize * 0.85
            color: row.secondary
        }
    }
    Button {
        objectName: "openSettings"
        visible: row.permission.canOpenSettings
        text: "Open Settings"
        flat: true
        font.pointSize: Qt.application.font.pointSize * 0.85
        palette.buttonText: pal.highlight
        onClicked: row.openSettings()
    }
}
