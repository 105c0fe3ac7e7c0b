pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets
import Brimlet.DropActions

// The drop-actions zone: the enabled actions as tiles, for display only.
Item {
    id: root

    property string kind
    // The shared DropActionsService.
    property DropActionsService drop: null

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
                objectName: "zoneHeader"
                text: "Drop Actions"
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
                text: vm.countText
                font.pixelSize: 8
                color: Qt.rgba(1, 1, 1, 0.25)
            }
        }

        Item {
            id: tileArea
            Layout.fillWidth: true
            // The header's texts may widen the column in a narrow zone; the
            // grid keeps to the zone.
            Layout.maximumWidth: root.width - 20
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: 0
            Layout.leftMargin: 10
            Layout.rightMargin: 10

            // Only the rows that fit the zone's height; when tiles are left
            // over, the last place says how many ("+N").
            readonly property int rows: vm.rowsFor(height, tileProbe.height)
            readonly property int capacity: rows * grid.columns
            readonly property int shown: vm.shownTiles(vm.tiles.count, capacity)
            readonly property int hidden: vm.tiles.count - shown

            Column {
                id: tileProbe
                visible: false
                width: 22
                spacing: 2
                Item { width: 22; height: 22 }
                Text { text: "X"; font.pixelSize: 7 }
            }

            Grid {
                id: grid
                objectName: "tileGrid"
                visible: !vm.isEmpty && parent.rows > 0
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
                        id: tile
                        required property int index
                        required property string title
                        required property string symbol
                        required property color tint
                        objectName: "tile"
                        // Only those that fit; the grid leaves the others out.
                        visible: index < tileArea.shown
                        width: grid.columnWidth
                        spacing: 2
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22
                            height: 22
                            radius: 6
                            color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.12)
                            SymbolGlyph {
                                anchors.centerIn: parent
                                symbol: tile.symbol
                                size: 11
                                font.weight: Font.DemiBold
                                color: tile.tint
                            }
                        }
                        Text {
                            objectName: "tileTitle"
                            width: parent.width
                            text: tile.title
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
                Item {
                    objectName: "moreTile"
                    visible: tileArea.hidden > 0
                    width: grid.columnWidth
                    height: tileProbe.height
                    Text {
                        objectName: "moreText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: (22 - height) / 2
                        text: "+" + tileArea.hidden
                        font.pixelSize: 9
                        font.weight: Font.DemiBold
                        color: Qt.rgba(1, 1, 1, 0.4)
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

        // Centred in the zone; cut rather than widen a narrow one.
        RowLayout {
            objectName: "footer"
            spacing: 3
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width - 20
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
                Layout.maximumWidth: Math.max(0, root.width - 20 - 10)
                Layout.minimumWidth: 0
            }
        }
    }
}
