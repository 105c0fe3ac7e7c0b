pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.App

// One zone: the widget view registered for its kind, or an empty area.
Item {
    id: slot

    required property string type
    required property NotchContext services

    readonly property url viewUrl: WidgetViews.urlFor(type)

    ViewLoader {
        anchors.fill: parent
        properties: ({
            kind: slot.type,
            media: slot.services.mediaService,
            system: slot.services.systemMonitor,
            weather: slot.services.weatherService,
            cal: slot.services.calendarService,
            todo: slot.services.todoService,
            notes: slot.services.notesService,
            pomodoro: slot.services.pomodoroService,
            bluetooth: slot.services.bluetoothService,
            drop: slot.services.dropService
        })
        source: slot.viewUrl
    }
}
