pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// One zone's width weight, 0.3 to 3.0 in steps of 0.05.
RowLayout {
    id: row
    property string label
    property real value
    property string valueText
    signal moved(real value)

    spacing: 10
    Layout.fillWidth: true
    SystemPalette { id: pal }

    Label {
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 11
        Layout.preferredWidth: 58
    }
    Slider {
        objectName: "slider"
        Layout.fillWidth: true
        from: 0.3
        to: 3.0
        stepSize: 0.05
        snapMode: Slider.SnapAlways
        value: row.value
        onMoved: row.moved(value)
    }
    Label {
        objectName: "valueLabel"
        text: row.valueText
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.family: "monospace"
        color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
        horizontalAlignment: Text.AlignRight
        Layout.preferredWidth: 36
    }
}
