import QtQuick
import Brimlet.Widgets

// The app launcher zone: the default file manager, web browser, mail client
// and terminal; missing ones leave no gap.
Item {
    id: root

    property string kind

    readonly property alias model: vm

    implicitWidth: 154
    implicitHeight: 90

    AppLauncherModel {
        id: vm
        objectName: "appLauncherModel"
    }

    Row {
        id: row
        objectName: "iconRow"
        anchors.centerIn: parent
        spacing: 10
        // Icons shrink rather than spill into the neighbouring zones.
        readonly property real iconSize: vm.iconSizeFor(root.width, vm.apps.length)
        Repeater {
            model: vm.apps
            delegate: AppIconButton {
                required property var modelData
                required property int index
                objectName: "appButton"
                icon: modelData.icon
                name: modelData.name
                iconSize: row.iconSize
                onClicked: vm.open(index)
            }
        }
    }
}
