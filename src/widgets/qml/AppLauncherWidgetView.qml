pragma ComponentBehavior: Bound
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
        // Icons shrink rather than reach the dividers: 10 points clear of
        // each, as the other zones' contents.
        readonly property real iconSize: vm.iconSizeFor(root.width - 20, vm.apps.count)
        Repeater {
            model: vm.apps
            delegate: AppIconButton {
                required property int index
                required icon
                required name
                objectName: "appButton"
                iconSize: row.iconSize
                onClicked: vm.open(index)
            }
        }
    }

    // Nothing resolved: say so rather than leave the zone blank.
    Text {
        objectName: "emptyText"
        visible: vm.ready && vm.apps.count === 0
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 20)
        elide: Text.ElideRight
        text: "No apps found"
        font.pixelSize: 9
        color: Qt.rgba(1, 1, 1, 0.35)
    }
}
