import QtQuick
import Brimlet.Widgets

// The quick toggles zone: mute the sound output; switch this application
// between dark and light.
Item {
    id: root

    property string kind
    // The shared SystemMonitorService (its volume backend mutes).
    property QtObject system: null

    readonly property alias model: vm

    implicitWidth: 154
    implicitHeight: 90

    QuickToggleModel {
        id: vm
        objectName: "quickToggleModel"
        system: root.system
    }

    // Read the real states each time the widget is shown.
    Component.onCompleted: vm.syncState()

    Row {
        anchors.centerIn: parent
        spacing: 8
        PillToggle {
            objectName: "mutePill"
            symbol: vm.muteSymbol
            label: vm.muteLabel
            active: vm.isMuted
            onClicked: vm.toggleMute()
        }
        PillToggle {
            objectName: "appearancePill"
            symbol: vm.appearanceSymbol
            label: vm.appearanceLabel
            active: vm.isDark
            onClicked: vm.toggleDarkMode()
        }
    }
}
