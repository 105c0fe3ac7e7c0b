pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// One to-do: its check circle, its title and, while hovered, a delete button.
Item {
    id: row

    property string title
    property bool isCompleted: false
    property bool hovered: hover.hovered

    signal completeClicked()
    signal deleteClicked()

    readonly property color green: Qt.rgba(0.3, 0.9, 0.5, 1)

    implicitHeight: Math.max(layout.implicitHeight, 14)

    HoverHandler { id: hover }

    RowLayout {
        id: layout
        anchors.fill: parent
        // Closer in a narrow zone, to leave the title a few letters.
        spacing: row.width < 60 ? 3 : 6

        SymbolGlyph {
            id: check
            objectName: "checkButton"
            symbol: row.isCompleted ? "checkmark.circle.fill" : "circle"
            size: 12
            color: row.isCompleted ? row.green : Qt.rgba(1, 1, 1, 0.45)
            TapHandler { onTapped: row.completeClicked() }
        }
        Text {
            objectName: "rowTitle"
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.strikeout: row.isCompleted
            color: Qt.rgba(1, 1, 1, row.isCompleted ? 0.35 : 0.85)
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            Layout.fillWidth: true
        }
        SymbolGlyph {
            objectName: "deleteButton"
            symbol: "trash"
            size: 9
            color: Qt.rgba(1, 1, 1, 0.4)
            opacity: row.hovered ? 1 : 0
            // A faded-out button takes no clicks.
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
            TapHandler { onTapped: row.deleteClicked() }
        }
    }
}
