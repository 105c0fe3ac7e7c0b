pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// Name, version, the update check and a credit line.
Item {
    id: pane
    required property PreferencesContext context
    readonly property var updater: context.updaterService
    SystemPalette { id: pal }
    readonly property color secondary: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
    readonly property color tertiary: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.35)

    component Divider: Rectangle {
        Layout.preferredWidth: 200
        Layout.alignment: Qt.AlignHCenter
        implicitHeight: 1
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.12)
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 16

        SymbolText {
            context: pane.context
            name: "rectangle.topthird.inset.filled"
            font.pixelSize: 56
            color: pal.windowText
            Layout.alignment: Qt.AlignHCenter
        }
        ColumnLayout {
            spacing: 4
            Layout.alignment: Qt.AlignHCenter
            Label {
                text: "Brimlet"
                font.pointSize: Application.font.pointSize * 1.8
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "versionText"
                text: pane.updater ? pane.updater.versionText : ""
                textFormat: Text.PlainText
                color: pane.secondary
                Layout.alignment: Qt.AlignHCenter
            }
        }
        Label {
            text: "A notch overlay for the Linux desktop with widgets, live activities, and file drop actions."
            textFormat: Text.PlainText
            color: pane.secondary
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.maximumWidth: 320
            Layout.alignment: Qt.AlignHCenter
        }
        Divider {}
        ColumnLayout {
            spacing: 10
            Layout.alignment: Qt.AlignHCenter
            Button {
                objectName: "checkButton"
                text: "Check for Updates…"
                enabled: pane.updater !== null && pane.updater.canCheckForUpdates
                padding: 10
                onClicked: pane.updater.checkForUpdates()
                Layout.alignment: Qt.AlignHCenter
            }
            // Why the button stays off.
            Label {
                objectName: "noFeedNote"
                visible: pane.updater === null || !pane.updater.hasFeed
                text: "Update checks are off in this build"
                textFormat: Text.PlainText
                font.pointSize: Application.font.pointSize * 0.85
                color: pane.secondary
                Layout.alignment: Qt.AlignHCenter
            }
            CheckBox {
                id: automaticCheck
                objectName: "automaticCheck"
                text: "Automatically check for updates"
                // Drawn here: the style's check mark image is never released by the software renderer.
                indicator: Rectangle {
                    x: automaticCheck.leftPadding
                    y: (automaticCheck.height - height) / 2
                    implicitWidth: 14
                    implicitHeight: 14
                    radius: 2
                    color: pal.base
                    border.color: automaticCheck.visualFocus ? pal.highlight : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.4)
                    SymbolText {
                        anchors.centerIn: parent
                        visible: automaticCheck.checked
                        context: pane.context
                        name: "checkmark"
                        font.pixelSize: 13
                        color: pal.highlight
                    }
                }
                checked: pane.updater !== null && pane.updater.automaticallyChecksForUpdates
                onToggled: pane.updater.automaticallyChecksForUpdates = checked
                Layout.alignment: Qt.AlignHCenter
            }
            // What the last check found. Nothing is ever downloaded.
            Label {
                objectName: "updateStatus"
                visible: text.length > 0
                text: pane.updater ? pane.updater.statusText : ""
                textFormat: Text.PlainText
                color: pane.secondary
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "releaseNotes"
                visible: text.length > 0
                text: pane.updater ? pane.updater.releaseNotes : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 8
                elide: Text.ElideRight
                color: pane.secondary
                Layout.maximumWidth: 320
                Layout.alignment: Qt.AlignHCenter
            }
            Button {
                objectName: "releasePage"
                visible: pane.updater !== null && pane.updater.releasePageUrl.toString().length > 0
                text: "Open Release Page"
                flat: true
                palette.buttonText: pal.highlight
                onClicked: Qt.openUrlExternally(pane.updater.releasePageUrl)
                Layout.alignment: Qt.AlignHCenter
            }
        }
        Divider {}
        Label {
            text: "Made with C++ and Qt Quick"
            font.pointSize: Application.font.pointSize * 0.85
            color: pane.tertiary
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
