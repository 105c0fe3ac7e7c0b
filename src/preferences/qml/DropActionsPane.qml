pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences
import Brimlet.DropActions

// Which drop actions show, where the shelf, copy and move actions write,
// and the image conversion's output format.
FormPage {
    id: pane
    required property PreferencesContext context

    DropActionsPaneState {
        id: paneState
        context: pane.context
    }
    readonly property DropActionsService service: paneState.service
    SystemPalette { id: pal }

    FormSection {
        header: "Enabled Actions"
        Repeater {
            model: paneState.actions
            RowLayout {
                id: actionRow
                required property int index
                required property string modelData
                objectName: "action_" + modelData
                Layout.fillWidth: true
                spacing: 8
                SymbolText {
                    context: pane.context
                    name: paneState.icon(actionRow.modelData)
                    color: pal.windowText
                    font.pixelSize: 16
                    Layout.preferredWidth: 20
                }
                Label {
                    text: paneState.title(actionRow.modelData)
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                PrefsSwitch {
                    objectName: "toggle"
                    checked: paneState.enabledFlags[actionRow.index] === true
                    onToggled: paneState.setActionEnabled(actionRow.modelData, checked)
                }
            }
        }
    }

    FormSection {
        header: "Folders"
        FolderPicker {
            objectName: "shelfPicker"
            label: "Shelf Folder"
            folderName: pane.service ? paneState.folderName(pane.service.settings.shelfFolder) : ""
            onChoose: paneState.chooseFolder(DropActionsPaneState.ShelfFolder)
        }
        FolderPicker {
            objectName: "copyPicker"
            label: "Copy To"
            folderName: pane.service ? paneState.folderName(pane.service.settings.copyFolder) : ""
            onChoose: paneState.chooseFolder(DropActionsPaneState.CopyFolder)
        }
        FolderPicker {
            objectName: "movePicker"
            label: "Move To"
            folderName: pane.service ? paneState.folderName(pane.service.settings.moveFolder) : ""
            onChoose: paneState.chooseFolder(DropActionsPaneState.MoveFolder)
        }
    }

    FormSection {
        header: "Image Conversion"
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: "Output Format"
                Layout.fillWidth: true
            }
            Row {
                spacing: 0
                Repeater {
                    model: paneState.formatLabels
                    // Not checkable: a stored value outside the four selects none.
                    Button {
                        id: segment
                        required property int index
                        required property string modelData
                        objectName: "format_" + modelData
                        text: modelData
                        highlighted: index === paneState.formatIndex
                        onClicked: paneState.setFormat(paneState.formatValues[index])
                        // The chosen segment filled with the accent colour, plain in light and dark.
                        palette.buttonText: highlighted ? pal.highlightedText : pal.buttonText
                        background: Rectangle {
                            objectName: "segmentBackground"
                            implicitWidth: 80
                            implicitHeight: 24
                            color: segment.highlighted ? pal.highlight
                                : segment.down ? Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.16)
                                : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
                            border.color: segment.highlighted ? pal.highlight
                                : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.25)
                        }
                    }
                }
            }
        }
    }
}
