pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// The saved profiles: apply, rename, delete, and save the current widgets.
FormPage {
    id: pane
    required property PreferencesContext context
    readonly property var manager: context.manager

    ProfilesPaneState {
        id: paneState
        manager: pane.manager
    }
    SystemPalette { id: pal }
    // Every row is this high, whichever buttons it shows.
    readonly property real rowHeight: 32
    readonly property real controlHeight: 28

    FormSection {
        header: "Saved Profiles"
        footer: "Built-in profiles cannot be renamed or deleted."

        Repeater {
            model: pane.manager.profileNames
            RowLayout {
                id: profileRow
                required property int index
                required property string modelData
                readonly property bool active: index === pane.manager.activeProfileIndex
                readonly property bool editing: index === paneState.editingIndex
                readonly property bool protectedRow: paneState.isProtected(index)
                objectName: "profileRow" + index
                Layout.fillWidth: true
                Layout.topMargin: 2
                Layout.bottomMargin: 2
                Layout.preferredHeight: pane.rowHeight
                Layout.maximumHeight: pane.rowHeight
                spacing: 10

                SymbolText {
                    objectName: "activeMark"
                    context: pane.context
                    name: profileRow.active ? "checkmark.circle.fill" : "circle"
                    color: profileRow.active ? pal.highlight : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
                    font.pixelSize: 16
                    Layout.preferredWidth: 18
                }

                TextField {
                    objectName: "editField"
                    visible: profileRow.editing
                    placeholderText: "Name"
                    text: paneState.editingName
                    onTextEdited: paneState.editingName = text
                    onAccepted: paneState.commitEditing()
                    onVisibleChanged: if (visible) forceActiveFocus()
                    Layout.fillWidth: true
                    Layout.preferredHeight: pane.controlHeight
                }
                Button {
                    objectName: "doneButton"
                    Layout.preferredHeight: pane.controlHeight
                    visible: profileRow.editing
                    text: "Done"
                    highlighted: true
                    onClicked: paneState.commitEditing()
                }

                Label {
                    objectName: "profileName"
                    visible: !profileRow.editing
                    text: profileRow.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.weight: profileRow.active ? Font.DemiBold : Font.Normal
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "applyButton"
                    Layout.preferredHeight: pane.controlHeight
                    visible: !profileRow.editing && !profileRow.active
                    text: "Apply"
                    onClicked: paneState.apply(profileRow.index)
                }
                ToolButton {
                    objectName: "renameButton"
                    Layout.preferredHeight: pane.controlHeight
                    visible: !profileRow.editing && !profileRow.protectedRow
                    contentItem: SymbolText {
                        context: pane.context
                        name: "pencil"
                        font.pixelSize: 16
                        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
                    }
                    onClicked: paneState.startEditing(profileRow.index)
                }
                ToolButton {
                    objectName: "deleteButton"
                    Layout.preferredHeight: pane.controlHeight
                    visible: !profileRow.editing && !profileRow.protectedRow
                    contentItem: SymbolText {
                        context: pane.context
                        name: "trash"
                        font.pixelSize: 16
                        color: Qt.rgba(1, 0.23, 0.19, 0.7)
                    }
                    onClicked: paneState.remove(profileRow.index)
                }
            }
        }
    }

    FormSection {
        header: "Save Current Layout"

        ToolButton {
            objectName: "showNewButton"
            visible: !paneState.showNew
            contentItem: Row {
                spacing: 6
                SymbolText {
                    context: pane.context
                    name: "plus.circle"
                    color: pal.highlight
                    font.pixelSize: 16
                }
                Label {
                    text: "Save current widgets as new profile…"
                    color: pal.highlight
                }
            }
            onClicked: paneState.showNew = true
        }
        RowLayout {
            visible: paneState.showNew
            Layout.fillWidth: true
            TextField {
                objectName: "newNameField"
                placeholderText: "Profile name"
                text: paneState.newName
                onTextEdited: paneState.newName = text
                // Typing goes straight into the name once the form opens.
                onVisibleChanged: if (visible) forceActiveFocus()
                Layout.fillWidth: true
            }
            Button {
                objectName: "saveButton"
                text: "Save"
                highlighted: true
                enabled: paneState.canSave
                onClicked: paneState.save()
            }
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                flat: true
                onClicked: paneState.cancel()
            }
        }
    }
}
