pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// The quick toggles zone: mute the sound output; switch this application
// between dark and light.
Item {
    id: root

    property string kind
    // The shared SystemMonitorService (its volume backend mutes).
    property SystemMonitorService system: null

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

    // Narrower pills (labels cut) in a zone too narrow for two of 50 points.
    readonly property real pillWidth: Math.max(0, Math.min(50, (width - 4 - 2 * 4) / 2))

    Row {
        anchors.centerIn: parent
        spacing: root.pillWidth < 50 ? 4 : 8
        PillToggle {
            width: root.pillWidth
            objectName: "mutePill"
            symbol: vm.muteSymbol
            label: vm.muteLabel
            active: vm.isMuted
            onClicked: vm.toggleMute()
        }
        PillToggle {
            width: root.pillWidth
            objectName: "appearancePill"
            symbol: vm.appearanceSymbol
            label: vm.appearanceLabel
            active: vm.isDark
            onClicked: vm.toggleDarkMode()
        }
    }
}
