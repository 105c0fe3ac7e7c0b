pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.NowPlaying

// One line of text that, when more than 2 points wider than its space,
// scrolls left at 36 points a second: 0.1 s to settle, 1.2 s before the
// first pass, 0.8 s at the end of each pass and 0.8 s after jumping back.
Item {
    id: marquee

    property alias text: label.text
    property alias font: label.font
    property alias color: label.color
    property real offset: 0
    // Always the text's current width, also after the text changes.
    readonly property real textWidth: label.implicitWidth
    readonly property bool scrolling: scroll.running

    clip: true
    implicitHeight: label.implicitHeight

    function restart() {
        scroll.stop()
        settle.stop()
        offset = 0
        settle.start()
    }

    Text {
        id: label
        x: marquee.offset
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
    }

    Timer {
        id: settle
        interval: 100
        onTriggered: {
            if (NowPlayingFormat.marqueeScrolls(marquee.textWidth, marquee.width)) {
                pass.to = -NowPlayingFormat.marqueeDistance(marquee.textWidth)
                pass.duration = NowPlayingFormat.marqueeDurationMs(marquee.textWidth)
                scroll.start()
            }
        }
    }

    SequentialAnimation {
        id: scroll
        PauseAnimation { duration: 1200 }
        SequentialAnimation {
            loops: Animation.Infinite
            NumberAnimation { id: pass; target: marquee; property: "offset"; from: 0; easing.type: Easing.Linear }
            PauseAnimation { duration: 800 }
            PropertyAction { target: marquee; property: "offset"; value: 0 }
            PauseAnimation { duration: 800 }
        }
    }

    onTextChanged: restart()
    // The space may still be growing (the panel expands after the text is
    // made): measure again once it settles, whenever the answer would change.
    onWidthChanged: if (NowPlayingFormat.marqueeScrolls(textWidth, width) !== (scroll.running || settle.running)) restart()
    Component.onCompleted: restart()
}
