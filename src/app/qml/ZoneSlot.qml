import QtQuick
import Brimlet.App

// One zone: the widget view registered for its kind, or an empty area.
Item {
    id: slot

    required property string type
    required property QtObject media
    required property QtObject system
    required property QtObject weather
    required property QtObject cal
    required property QtObject todo
    required property QtObject notes
    required property QtObject pomodoro
    required property QtObject bluetooth
    required property QtObject drop

    readonly property url viewUrl: WidgetViews.urlFor(type)

    ViewLoader {
        anchors.fill: parent
        properties: ({
            kind: slot.type, media: slot.media, system: slot.system, weather: slot.weather, cal: slot.cal,
            todo: slot.todo, notes: slot.notes, pomodoro: slot.pomodoro, bluetooth: slot.bluetooth, drop: slot.drop
        })
        source: slot.viewUrl
    }
}
