pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// The Bluetooth zone: how many devices are connected and the first three.
Item {
    id: root

    property string kind
    // The shared BluetoothService.
    property BluetoothService bluetooth: null

    readonly property alias model: vm

    implicitWidth: 154
    implicitHeight: 90

    BluetoothWidgetModel {
        id: vm
        objectName: "bluetoothModel"
        service: root.bluetooth
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 5
            // Takes the free width (the spacer's part) and is cut, not
            // widened, in a narrow zone.
            Text {
                objectName: "zoneHeader"
                text: "Bluetooth"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.4)
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                // Left out where not even a letter would show beside the count.
                visible: root.width - 20 - 8 - headerCount.implicitWidth >= 14
            }
            Item { Layout.fillWidth: true; visible: !parent.children[0].visible }
            Text {
                id: headerCount
                objectName: "countText"
                elide: Text.ElideRight
                Layout.maximumWidth: Math.max(0, root.width - 20)
                visible: !vm.isEmpty
                text: vm.countText
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }

        ColumnLayout {
            objectName: "emptyNotice"
            visible: vm.isEmpty
            spacing: 3
            Layout.fillWidth: true
            Layout.preferredWidth: root.width
            Layout.fillHeight: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            Item { Layout.fillHeight: true }
            SymbolGlyph {
                symbol: "wave.3.right"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.25)
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                objectName: "emptyNoticeText"
                text: "No devices connected"
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.35)
                // Centred in the zone's whole width, cut in a narrow one.
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: root.width - 20
                Layout.alignment: Qt.AlignHCenter
            }
            Item { Layout.fillHeight: true }
        }

        ColumnLayout {
            objectName: "deviceList"
            visible: !vm.isEmpty
            spacing: 4
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 5
            Layout.bottomMargin: 5
            Item { Layout.fillHeight: true }
            // Keyed by position: devices without an address share one id.
            Repeater {
                model: vm.rows
                delegate: BTDeviceRowView {
                    required name
                    required symbol
                    required hasBattery
                    required batteryText
                    required batterySymbol
                    required batteryColor
                    objectName: "deviceRow"
                    Layout.fillWidth: true
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
