import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// The drop-actions zone: the enabled actions as tiles, for display only.
Item {
    id: root

    property string kind
    // The shared DropActionsService.
    property QtObject drop: null

    readonly property alias model: vm

    implicitWidth: 154
    implicitHeight: 90

    DropActionsWidgetModel {
        id: vm
        objectName: "dropModel"
        service: root.drop
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 4

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 5
            // Takes the free width (the spacer's part) and is cut, not
            // widened, in a narrow zone.
            Text {
                text: "Drop Actions"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.4)
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
            Text {
                objectName: "countText"
                text: vm.countText
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.25)
            }
        }

        Item {
            Layout.fillWidth: true
            // The header's texts may widen the column in a narrow zone; the
            // grid keeps to the zone.
            Layout.maximumWidth: root.width - 20
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10

            Grid {
                id: grid
                objectName: "tileGrid"
                visible: !vm.isEmpty
                readonly property real columnWidth: vm.columnWidthFor(parent.width)
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.verticalCenter
                columns: vm.columnsFor(parent.width)
                columnSpacing: 6
                rowSpacing: 5
                // Keyed by position: the list may name an action twice.
                Repeater {
                    model: vm.tiles
                    delegate: Column {
                        required property var modelData
                        objectName: "tile"
                        width: grid.columnWidth
                        spacing: 2
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22
                            height: 22
                            radius: 6
                            color: Qt.rgba(modelData.tint.r, modelData.tint.g, modelData.tint.b, 0.12)
                            SymbolGlyph {
                                anchors.centerIn: parent
                                symbol: modelData.symbol
                                size: 11
                                font.weight: Font.DemiBold
                                color: modelData.tint
                            }
                        }
                        Text {
                            objectName: "tileTitle"
                            width: parent.width
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 7
                            color: Qt.rgba(1, 1, 1, 0.4)
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }

            Text {
                objectName: "emptyText"
                visible: vm.isEmpty
                anchors.centerIn: parent
                text: "No actions enabled"
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.3)
            }
        }

        // Cut rather than widen a narrow zone.
        RowLayout {
            spacing: 3
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width
            Layout.bottomMargin: 5
            SymbolGlyph {
                symbol: "arrow.down.to.line"
                size: 7
                color: Qt.rgba(1, 1, 1, 0.2)
            }
            Text {
                text: "Drag files onto the notch"
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.2)
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 0
            }
        }
    }
}
