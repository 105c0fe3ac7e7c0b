pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// Caption, the folder's last path component and "Choose…".
RowLayout {
    id: picker
    property string label
    // The folder's last path component.
    property string folderName
    signal choose()

    Layout.fillWidth: true
    SystemPalette { id: pal }

    Label {
        text: picker.label
        textFormat: Text.PlainText
    }
    Item { Layout.fillWidth: true }
    Label {
        objectName: "folderName"
        text: picker.folderName
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        Layout.maximumWidth: 260
    }
    Button {
        text: "Choose…"
        font.pointSize: Application.font.pointSize * 0.9
        onClicked: picker.choose()
    }
}
