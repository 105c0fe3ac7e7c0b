import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// The shared pomodoro timer: phase, time left, progress, the cycle's
// sessions and reset, play or pause, and skip.
Item {
    id: root

    // The shared PomodoroService.
    property QtObject pomodoro: null

    readonly property int phase: pomodoro ? pomodoro.phase : 0
    readonly property bool isRunning: pomodoro ? pomodoro.isRunning : false
    readonly property color phaseColor: pomodoro ? pomodoro.phaseColor : "white"
    readonly property real progress: {
        if (!pomodoro)
            return 0
        // duration() announces nothing itself; it changes with the phase.
        void phase
        return WidgetFormats.pomodoroProgress(pomodoro.secondsRemaining, pomodoro.duration())
    }

    implicitWidth: 160
    implicitHeight: 80

    component ControlButton: Item {
        id: button
        property string symbol
        property real symbolSize: 10
        signal clicked()
        width: 20
        height: 20
        SymbolGlyph {
            anchors.centerIn: parent
            symbol: button.symbol
            size: button.symbolSize
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.75)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 3

        // At the top of its cell: the header line is common to all zones.
        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 5
            spacing: 8
            Text {
                objectName: "zoneHeader"
                textFormat: Text.PlainText
                text: "Pomodoro"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "phaseText"
                textFormat: Text.PlainText
                text: WidgetFormats.phaseWord(root.phase)
                font.pixelSize: 8
                font.weight: Font.Bold
                color: root.phaseColor
            }
        }
        Text {
            objectName: "timeText"
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: root.pomodoro ? root.pomodoro.timeString : ""
            // Fixed-width digits keep the time from jumping as it counts down.
            font.family: WidgetFormats.monospaceFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: "white"
        }
        MiniBar {
            objectName: "progressBar"
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.preferredHeight: 3
            value: root.progress
            color: root.phaseColor
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.bottomMargin: 5
            spacing: 0
            Row {
                objectName: "sessionDots"
                spacing: 4
                Repeater {
                    model: root.pomodoro ? WidgetFormats.sessionDotCount(root.pomodoro.sessionsBeforeLongBreak) : 0
                    Rectangle {
                        required property int index
                        readonly property bool filled: root.pomodoro && index < root.pomodoro.sessionsCompleted
                        width: 5
                        height: 5
                        radius: 2.5
                        color: filled ? root.phaseColor : Qt.rgba(1, 1, 1, 0.2)
                    }
                }
            }
            Item { Layout.fillWidth: true }
            Row {
                spacing: 10
                ControlButton {
                    objectName: "resetButton"
                    symbol: "arrow.counterclockwise"
                    onClicked: if (root.pomodoro) root.pomodoro.reset()
                }
                ControlButton {
                    objectName: "playPauseButton"
                    symbol: WidgetFormats.playPauseSymbol(root.isRunning)
                    symbolSize: 13
                    onClicked: {
                        if (!root.pomodoro)
                            return
                        if (root.pomodoro.isRunning)
                            root.pomodoro.pause()
                        else
                            root.pomodoro.start()
                    }
                }
                ControlButton {
                    objectName: "skipButton"
                    symbol: "forward.end.fill"
                    onClicked: {
                        if (!root.pomodoro)
                            return
                        root.pomodoro.pause()
                        root.pomodoro.advance()
                    }
                }
            }
        }
    }
}
