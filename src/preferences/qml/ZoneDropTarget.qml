pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// One zone: its caption over a tile that shows the zone's widget, takes
// dropped kinds as plain text, can be dragged, and can be cleared.
ColumnLayout {
    id: target
    required property PreferencesContext context
    required property WidgetsPaneState paneState
    required property int zone
    required property string label
    // Raw string of the zone's kind.
    required property string kind
    property bool isTargeted: false

    spacing: 5
    SystemPalette { id: pal }

    Label {
        text: target.label
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.Medium
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        Layout.alignment: Qt.AlignHCenter
    }

    Item {
        id: tile
        objectName: "zoneTile"
        Layout.fillWidth: true
        Layout.fillHeight: true

        TileFrame {
            anchors.fill: parent
            fillColor: target.isTargeted
                ? Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.15)
                : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
            borderColor: target.isTargeted
                ? pal.highlight
                : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.12)
            borderWidth: target.isTargeted ? 2 : 1
            dashed: !target.isTargeted
        }

        SymbolText {
            visible: target.kind === "none"
            anchors.centerIn: parent
            context: target.context
            name: "plus"
            font.pixelSize: 14
            font.weight: Font.Light
            color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.35)
        }
        ColumnLayout {
            visible: target.kind !== "none"
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Item { Layout.fillHeight: true }
            SymbolText {
                context: target.context
                name: target.paneState.icon(target.kind)
                font.pixelSize: 16
                color: pal.windowText
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "zoneKindName"
                text: target.paneState.displayName(target.kind)
                textFormat: Text.PlainText
                font.pixelSize: 9
                font.weight: Font.Medium
                color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
        }

        DropArea {
            objectName: "zoneDropArea"
            anchors.fill: parent
            keys: ["text/plain"]
            onEntered: target.isTargeted = true
            onExited: target.isTargeted = false
            onDropped: drop => {
                // Accepted whatever it holds; only a kind's exact raw string changes the zone.
                drop.accept(Qt.CopyAction)
                target.isTargeted = false
                target.paneState.dropText(target.zone, drop.hasText ? drop.text : undefined)
            }
        }

        // A zone drags out the kind it holds at that moment, none included;
        // started as the palette tile starts its drag.
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: ({ "text/plain": target.kind })
        function startDrag() {
            if (dragHandler.active && !tile.Drag.active)
                tile.Drag.active = true
        }
        DragHandler {
            id: dragHandler
            target: null
            // Qt 6.4's qmllint does not take Qt.callLater for a method.
            onActiveChanged: if (active) Qt.callLater(tile.startDrag) // qmllint disable type
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: zoneMenu.popup()
        }
        Menu {
            id: zoneMenu
            MenuItem {
                objectName: "clearZone"
                text: "Clear Zone"
                contentItem: Row {
                    spacing: 6
                    SymbolText {
                        context: target.context
                        name: "xmark"
                        color: "#d92d20"
                        font.pixelSize: 14
                    }
                    Label {
                        text: "Clear Zone"
                        color: "#d92d20"
                    }
                }
                onTriggered: target.paneState.clearZone(target.zone)
            }
        }
    }
}
