pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// Caption, slider and the formatted value.
RowLayout {
    id: row
    property string label
    property real value
    property real from: 0
    property real to: 1
    property real stepSize: 0
    // Formatted by the pane's state.
    property string valueText
    // The caption column's width, shared by a pane's sliders so that their
    // tracks line up; 0 takes the caption's own width.
    property real labelWidth: 0
    readonly property real captionWidth: caption.implicitWidth
    signal moved(real value)

    Layout.fillWidth: true
    SystemPalette { id: pal }

    Label {
        id: caption
        text: row.label
        textFormat: Text.PlainText
        Layout.preferredWidth: row.labelWidth > 0 ? row.labelWidth : implicitWidth
    }
    Slider {
        id: slider
        objectName: "slider"
        Layout.fillWidth: true
        from: row.from
        to: row.to
        stepSize: row.stepSize
        snapMode: row.stepSize > 0 ? Slider.SnapAlways : Slider.NoSnap
        value: row.value
        onMoved: row.moved(value)
    }
    Label {
        objectName: "valueLabel"
        text: row.valueText
        textFormat: Text.PlainText
        font.family: "monospace"
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        horizontalAlignment: Text.AlignRight
        Layout.preferredWidth: 52
    }
}
