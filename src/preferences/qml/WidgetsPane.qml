pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// The zone layout editor: five zones taking dragged widget kinds, their
// width weights, and the palette of kinds.
ScrollView {
    id: pane
    required property PreferencesContext context
    readonly property var manager: context.manager

    contentWidth: availableWidth
    clip: true
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    Component.onCompleted: ScrollBar.vertical.objectName = "verticalBar"

    WidgetsPaneState {
        id: widgetsState
        manager: pane.manager
    }
    SystemPalette { id: pal }

    component Caption: Label {
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pointSize: Application.font.pointSize * 0.85
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        Layout.fillWidth: true
    }
    component Headline: Label {
        textFormat: Text.PlainText
        font.bold: true
        Layout.fillWidth: true
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.12)
    }

    ColumnLayout {
        objectName: "paneColumn"
        // Clear of the scroll bar, which the style draws over the content.
        width: pane.availableWidth - pane.ScrollBar.vertical.width
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Headline { text: "Zones" }
            Caption { text: "Drag a widget from the palette below onto a zone, or drag between zones to swap." }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 88
                spacing: 8
                Repeater {
                    model: widgetsState.zoneCaptions
                    ZoneDropTarget {
                        required property int index
                        required property string modelData
                        objectName: "zone" + index
                        context: pane.context
                        paneState: widgetsState
                        zone: index
                        label: modelData
                        kind: pane.manager[widgetsState.widgetProperties[index]]
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 10
                    }
                }
            }
        }
        Divider {}
        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Headline { text: "Zone Widths" }
                Button {
                    objectName: "resetButton"
                    text: "Reset"
                    flat: true
                    font.pointSize: Application.font.pointSize * 0.85
                    palette.buttonText: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
                    onClicked: widgetsState.resetZoneWidths()
                }
            }
            Caption { text: "Adjust the relative width of each zone. Drag to resize." }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: widgetsState.zoneCaptions
                    ZoneWidthSlider {
                        required property int index
                        required property string modelData
                        objectName: "width" + index
                        label: modelData
                        value: pane.manager[widgetsState.widthProperties[index]]
                        valueText: widgetsState.formatWeight(pane.manager[widgetsState.widthProperties[index]])
                        onMoved: v => widgetsState.setZoneWidth(index, v)
                    }
                }
            }
        }
        Divider {}
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: paletteColumn.implicitHeight + 32
            color: pal.window
            ColumnLayout {
                id: paletteColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                Headline { text: "Widget Palette" }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 5
                    columnSpacing: 8
                    rowSpacing: 8
                    Repeater {
                        model: widgetsState.paletteKinds
                        WidgetPaletteTile {
                            required property string modelData
                            objectName: "palette_" + modelData
                            context: pane.context
                            paneState: widgetsState
                            kind: modelData
                            Layout.fillWidth: true
                            Layout.minimumWidth: 10
                            Layout.preferredWidth: 10
                        }
                    }
                }
            }
        }
    }
}
