import QtQuick
import Brimlet.Widgets

// One symbol of the icon font, by its symbol name.
Text {
    property string symbol
    property real size: 12

    text: ZoneSymbols.glyph(symbol)
    textFormat: Text.PlainText
    font.family: ZoneSymbols.family
    font.pixelSize: Math.round(size)
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
