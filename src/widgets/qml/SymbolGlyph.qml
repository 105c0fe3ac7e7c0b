pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// One symbol drawn from the icon font, by its symbol name.
Text {
    property string symbol
    property real size: 9

    textFormat: Text.PlainText
    text: WidgetFormats.glyph(symbol)
    font.family: WidgetFormats.symbolFontFamily
    font.pixelSize: Math.max(1, Math.round(size))
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
