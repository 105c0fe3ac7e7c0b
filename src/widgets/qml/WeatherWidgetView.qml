pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets

// The current weather: a tinted condition symbol beside the temperature
// and a short description.
Item {
    id: root

    // The shared WeatherService.
    property WeatherService weather: null
    readonly property string symbolName: weather ? weather.symbolName : "cloud"

    implicitWidth: 150
    implicitHeight: 60

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        // A narrow zone gets a smaller symbol, closer to the texts.
        readonly property bool narrow: root.width < 100
        spacing: narrow ? 4 : 10

        SymbolGlyph {
            objectName: "conditionSymbol"
            width: parent.narrow ? 16 : 28
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbolName
            size: parent.narrow ? 14 : 22
            color: WidgetFormats.weatherTint(root.symbolName)
        }
        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(Math.max(temperature.implicitWidth, condition.implicitWidth), root.width - (parent.narrow ? 24 : 38)))
            spacing: 2
            Text {
                id: temperature
                objectName: "temperatureText"
                width: parent.width
                textFormat: Text.PlainText
                text: root.weather ? root.weather.temperature : ""
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
            }
            Text {
                id: condition
                objectName: "conditionText"
                width: parent.width
                textFormat: Text.PlainText
                text: root.weather ? root.weather.condition : ""
                font.pixelSize: 9
                color: Qt.rgba(1, 1, 1, 0.55)
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
        }
    }
}
