pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// One widget kind offered for dragging onto a zone.
Item {
    id: tile
    required property PreferencesContext context
    required property WidgetsPaneState paneState
    required property string kind
    readonly property bool isHovered: hover.hovered

    implicitHeight: column.implicitHeight + 20
    scale: isHovered ? 1.03 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    SystemPalette { id: pal }

    TileFrame {
        anchors.fill: parent
        fillColor: tile.isHovered
            ? Qt.rgba(pal.highlight.r, pal.highlight.g, pal.highlight.b, 0.12)
            : Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.05)
        borderColor: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, tile.isHovered ? 0.2 : 0.08)
        Behavior on fillColor { ColorAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    }
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        SymbolText {
            context: tile.context
            name: tile.paneState.icon(tile.kind)
            font.pixelSize: 18
            color: pal.windowText
            Layout.preferredHeight: 22
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: tile.paneState.displayName(tile.kind)
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.weight: Font.Medium
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.leftMargin: 2
            Layout.rightMargin: 2
        }
    }

    HoverHandler { id: hover }
    // The system drag runs its own loop until the drop. Started from a
    // binding on the handler's state, that loop would change the state the
    // binding is still evaluating; so it starts once the handler is done.
    Drag.dragType: Drag.Automatic
    Drag.supportedActions: Qt.CopyAction
    Drag.mimeData: ({ "text/plain": tile.kind })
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
}
