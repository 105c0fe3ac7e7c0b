pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.DropActions
import Brimlet.App
import QtQuick.Shapes

// The face shown while files are dragged: one tile per enabled action and
// a caption. It only reads the service; the drop itself is handled by the
// window's drag handling.
Item {
    id: overlay

    // The DropActionsService, and the DragSession it shows.
    required property DropActionsService service
    required property DragSession session

    readonly property var actions: service ? service.settings.enabledActionsRaw : []

    // Black at 0.85, square at the top, corners of radius 12 at the bottom.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillColor: Qt.rgba(0, 0, 0, 0.85)
            startX: 0; startY: 0
            PathLine { x: overlay.width; y: 0 }
            PathLine { x: overlay.width; y: overlay.height - 12 }
            PathQuad { x: overlay.width - 12; y: overlay.height; controlX: overlay.width; controlY: overlay.height }
            PathLine { x: 12; y: overlay.height }
            PathQuad { x: 0; y: overlay.height - 12; controlX: 0; controlY: overlay.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Column {
        anchors.centerIn: parent
        width: overlay.width
        spacing: 4

        Item {
            id: row
            width: overlay.width
            height: overlay.actions.length > 0 ? probe.implicitHeight : 0

            // Measures a tile's height; never shown.
            DropActionButton {
                id: probe
                visible: false
                actionRaw: "shelf"
            }

            Repeater {
                id: tiles
                model: overlay.actions

                DropActionButton {
                    required property int index
                    required property string modelData

                    objectName: "dropTile_" + index
                    actionRaw: modelData
                    isHovered: overlay.session !== null && overlay.session.hoveredActionRaw === modelData
                    // The same geometry as the drop's hit test.
                    x: DropActionsUi.tileX(index, overlay.actions.length, overlay.width)
                    width: DropActionsUi.tileWidth(overlay.actions.length, overlay.width)
                    height: row.height
                }
            }
        }

        Text {
            objectName: "caption"
            width: overlay.width - 20
            x: 10
            bottomPadding: 4
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: DropActionsUi.caption(overlay.service ? overlay.service.lastStatus : "",
                                        overlay.session ? overlay.session.draggedFiles.length : 0)
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 8
            color: Qt.rgba(1, 1, 1, 0.4)
        }
    }
}
