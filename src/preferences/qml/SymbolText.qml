pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Preferences

// One symbol drawn with the icon font.
Text {
    required property PreferencesContext context
    property string name
    text: context.glyph(name)
    font.family: context.symbolFont
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
