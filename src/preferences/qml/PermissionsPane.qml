pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Preferences

// What the widgets can use right now, read afresh each time it is shown.
FormPage {
    id: pane
    required property PreferencesContext context

    PermissionsPaneState {
        id: paneState
        context: pane.context
    }
    Component.onCompleted: paneState.refresh()
    // Shown again after the window was closed.
    Connections {
        target: pane.context
        function onShown() { paneState.refresh() }
    }

    FormSection {
        header: "Required Permissions"
        footer: paneState.footer
        Repeater {
            model: paneState.rows
            PermRow {
                required property int index
                required property var modelData
                objectName: "permRow" + index
                context: pane.context
                permission: modelData
                onAct: paneState.act(index)
            }
        }
    }
}
