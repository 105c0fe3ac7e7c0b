pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// The shared pomodoro timer: phase, time left, progress, the cycle's
// sessions and reset, play or pause, and skip.
Item {
    id: root

    // The shared PomodoroService.
    property PomodoroService pomodoro: null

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

    // Inside the 10-point side insets; a narrow zone tightens the controls
    // and leaves out the session dots before anything leaves the zone.
    readonly property real inner: Math.max(0, width - 20)
    readonly property real buttonWidth: Math.min(20, inner / 3)
    readonly property real buttonSpacing: Math.max(0, Math.min(10, (inner - 3 * buttonWidth) / 2))

    component ControlButton: Item {
        id: button
        property string symbol
        property real symbolSize: 10
        signal clicked()
        width: root.buttonWidth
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
                // Cut beside the phase word; left out where not even a
                // letter of it would show.
                visible: root.inner - 8 - phaseText.implicitWidth >= 14
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: "Pomodoro"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Item { Layout.fillWidth: true; visible: !parent.children[0].visible }
            Text {
                id: phaseText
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
            Layout.maximumWidth: root.inner
            // Smaller rather than cut in a narrow zone.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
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
                visible: implicitWidth + 8 + controls.implicitWidth <= root.inner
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
                id: controls
                spacing: root.buttonSpacing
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
