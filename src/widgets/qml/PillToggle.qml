pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts

// A pill button of the quick toggles: symbol over label, brighter when active.
Rectangle {
    id: pill

    property string symbol
    property string label
    property bool active: false

    signal clicked()

    implicitWidth: 50
    implicitHeight: 46
    radius: 10
    color: Qt.rgba(1, 1, 1, active ? 0.12 : 0.05)

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, pill.width - 4)
        spacing: 2
        SymbolGlyph {
            objectName: "pillSymbol"
            symbol: pill.symbol
            size: 13
            color: pill.active ? Qt.rgba(0.3, 0.9, 0.5, 1) : Qt.rgba(1, 1, 1, 0.55)
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "pillLabel"
            text: pill.label
            font.pixelSize: 8
            color: Qt.rgba(1, 1, 1, pill.active ? 0.8 : 0.35)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Layout.maximumWidth: Math.max(0, pill.width - 4)
            Layout.alignment: Qt.AlignHCenter
        }
    }

    TapHandler { onTapped: pill.clicked() }
}
