pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets
import Brimlet.NowPlaying

// The collapsed notch: a black shape with one slide at a time about what
// is going on and the volume control in place of the slides. The window
// draws its notices above it.
Item {
    id: root

    property real cornerRadius: 10
    property NowPlayingService mediaService: null
    property PomodoroService pomodoroService: null
    property CalendarService calendarService: null
    property BluetoothService bluetoothService: null
    property SystemMonitorService systemMonitor: null

    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]

    // Hovering the strip opens the panel, except over its controls: the
    // column of the volume button, or the whole strip while it is the
    // volume slider. In the window's coordinates (the strip fills it).
    readonly property rect hoverHold: strip.showVolume ? Qt.rect(0, 0, width, height)
        : slideRow.visible ? Qt.rect(width - 30, 0, 30, height) : Qt.rect(0, 0, 0, 0)
    Binding {
        target: root.Window.window
        property: "hoverHoldRect"
        value: root.hoverHold
        // The overlay's window has it; a plain window (a test's) has not.
        when: root.Window.window !== null && root.Window.window.hoverHoldRect !== undefined // qmllint disable type
        restoreMode: Binding.RestoreNone
    }
    // Leaving the slider ends volume mode, so the next hover opens the
    // panel again.
    HoverHandler {
        onHoveredChanged: if (!hovered && strip.showVolume) strip.toggleVolume()
    }

    implicitWidth: 200
    implicitHeight: 36

    LiveStripModel {
        id: strip
        objectName: "liveStrip"
        mediaService: root.mediaService
        pomodoroService: root.pomodoroService
        calendarService: root.calendarService
        bluetoothService: root.bluetoothService
        systemMonitor: root.systemMonitor
    }

    // Square at the top, quadratic corners at the bottom.
    BottomRoundedShape {
        objectName: "notchShape"
        anchors.fill: parent
        radius: Math.max(0, Math.min(root.cornerRadius, root.width / 2, root.height))
        color: "black"
    }

    // Loaded by name the first time the volume shows, then kept: its slider
    // brings in Qt Quick Controls, which a strip that never shows it does
    // without (some 3 MiB).
    Loader {
        id: volumeInline
        objectName: "volumeInline"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        active: strip.showVolume || status === Loader.Ready
        source: "VolumeInlineView.qml"
        onLoaded: item.monitor = Qt.binding(() => root.systemMonitor)
        visible: opacity > 0
        opacity: strip.showVolume ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
        }
    }

    // The icon, the slide's text and the indicators, side by side.
    Item {
        id: slideRow
        objectName: "slideRow"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        visible: !strip.showVolume && strip.slideCount > 0

        ValueListRow {
            id: currentSlide
            model: strip.slides
            row: strip.currentIndex
        }
        readonly property var current: currentSlide.valid ? currentSlide.values : strip.emptySlide

        SymbolGlyph {
            id: slideIcon
            objectName: "slideIcon"
            width: 18
            height: parent.height
            symbol: slideRow.current.icon
            size: 9
            font.weight: Font.DemiBold
            color: slideRow.current.iconColor
        }

        Item {
            anchors.left: slideIcon.right
            anchors.right: indicatorRow.left
            height: parent.height
            clip: true

            KeyedSwap {
                id: blocks
                objectName: "slideText"
                anchors.fill: parent
                key: String(strip.currentIndex)
                snapshot: ({ slideIndex: strip.currentIndex })
                delegate: Component {
                    Item {
                        id: block
                        property int slideIndex: 0
                        ValueListRow {
                            id: shownSlide
                            model: strip.slides
                            row: block.slideIndex
                        }
                        readonly property var slide: shownSlide.valid ? shownSlide.values : strip.emptySlide
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0

                        function enter() { y = 5; opacity = 0; moveIn.start() }
                        function leave() { moveOut.start() }

                        // Media and calendar: two lines.
                        Item {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: lineOne.implicitHeight + (lineTwo.visible ? lineTwo.implicitHeight : 0)
                            visible: !block.slide.row
                            Text {
                                id: lineOne
                                objectName: "slideFirstText"
                                width: parent.width
                                textFormat: Text.PlainText
                                text: block.slide.first
                                font.pixelSize: 9
                                font.weight: Font.DemiBold
                                color: block.slide.firstColor
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                wrapMode: Text.NoWrap
                            }
                            Text {
                                id: lineTwo
                                objectName: "slideSecondText"
                                y: lineOne.implicitHeight
                                width: parent.width
                                visible: text.length > 0
                                textFormat: Text.PlainText
                                text: block.slide.second
                                font.pixelSize: 8
                                color: block.slide.secondColor
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                wrapMode: Text.NoWrap
                            }
                        }
                        // Pomodoro and Bluetooth: side by side.
                        Row {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            visible: block.slide.row
                            spacing: 5
                            Text {
                                objectName: "slideFirstText"
                                width: Math.min(implicitWidth, block.width - (second.visible ? second.implicitWidth + 5 : 0))
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: block.slide.first
                                font.family: block.slide.firstMono ? WidgetFormats.monospaceFamily : Application.font.family
                                font.pixelSize: block.slide.firstMono ? 10 : 9
                                font.weight: Font.DemiBold
                                color: block.slide.firstColor
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                wrapMode: Text.NoWrap
                            }
                            Text {
                                id: second
                                objectName: "slideSecondText"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: text.length > 0
                                textFormat: Text.PlainText
                                text: block.slide.second
                                font.pixelSize: 8
                                font.weight: block.slide.kind === "pomodoro" ? Font.Medium : Font.Normal
                                color: block.slide.secondColor
                            }
                        }

                        ParallelAnimation {
                            id: moveIn
                            NumberAnimation { target: block; property: "y"; to: 0; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                            NumberAnimation { target: block; property: "opacity"; to: 1; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                        }
                        SequentialAnimation {
                            id: moveOut
                            ParallelAnimation {
                                NumberAnimation { target: block; property: "y"; to: -5; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                                NumberAnimation { target: block; property: "opacity"; to: 0; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                            }
                            ScriptAction { script: block.destroy() }
                        }
                    }
                }
            }
        }

        Row {
            id: indicatorRow
            objectName: "indicatorRow"
            anchors.right: parent.right
            height: parent.height
            spacing: 4

            Row {
                objectName: "pageDots"
                // Their top on the strip's middle row (the upper of two).
                y: Math.floor((parent.height - 1) / 2)
                visible: strip.dotCount > 0
                spacing: 3
                Repeater {
                    model: strip.dotCount
                    Rectangle {
                        required property int index
                        width: 3
                        height: 3
                        radius: 1.5
                        color: index === strip.currentIndex ? Qt.rgba(1, 1, 1, 0.75) : Qt.rgba(1, 1, 1, 0.2)
                    }
                }
            }
            Item {
                objectName: "volumeButton"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                SymbolGlyph {
                    anchors.centerIn: parent
                    symbol: strip.showVolume ? "speaker.wave.2.fill" : "speaker.fill"
                    size: 8
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, strip.showVolume ? 0.7 : 0.35)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: strip.toggleVolume()
                }
            }
        }
    }
}
