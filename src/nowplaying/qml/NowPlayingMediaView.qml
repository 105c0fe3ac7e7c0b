pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.NowPlaying

// The media widget of one zone: cover, scrolling title and artist, the
// three transport buttons and, with a title, the progress bar.
Item {
    id: root

    // The shared NowPlayingService, given either as `mediaService` or, as a
    // zone hands its services to a loaded widget, as `media`.
    property NowPlayingService media: null
    property NowPlayingService mediaService: media

    readonly property string title: mediaService ? mediaService.title : ""
    readonly property string artist: mediaService ? mediaService.artist : ""
    readonly property bool isPlaying: mediaService ? mediaService.isPlaying : false
    readonly property bool hasTitle: title.length > 0
    // Identifies the track for the animations.
    readonly property string trackKey: title + artist
    property real now: Date.now()

    // Qt 6.4's qmllint has no type for QImage.
    readonly property var artwork: mediaService ? mediaService.artwork : undefined // qmllint disable type
    // The row's arrangement for the width inside the side margins.
    readonly property real contentWidth: Math.max(0, width - 16)
    readonly property bool ownLine: NowPlayingFormat.textsOnOwnLine(contentWidth)
    readonly property real artSize: NowPlayingFormat.artSize(contentWidth)
    readonly property real buttonWidth: NowPlayingFormat.buttonWidth(contentWidth)

    readonly property var easeInOut: [0.42, 0, 0.58, 1, 1, 1]

    implicitWidth: 240
    implicitHeight: 80

    // Ask at once when the widget comes on screen with its service.
    Component.onCompleted: if (mediaService) mediaService.refresh()
    onMediaServiceChanged: if (mediaService) mediaService.refresh()

    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: if (root.mediaService) root.mediaService.refresh()
    }
    // The bar follows the clock while a track plays, as often as its fill
    // can move by a pixel; paused, it stands still.
    Timer {
        interval: NowPlayingFormat.redrawIntervalMs(progress.duration, progress.width)
        repeat: true
        running: root.visible && root.hasTitle && root.isPlaying
        triggeredOnStart: true
        onTriggered: root.now = Date.now()
    }

    component TransportButton: Item {
        id: button
        property string symbol
        property real symbolSize: 11
        signal clicked()
        width: 26
        height: 26
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: NowPlayingFormat.glyph(button.symbol)
            font.family: NowPlayingFormat.symbolFontFamily
            font.pixelSize: button.symbolSize
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.85)
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        // Tighter with the texts on their own line, to keep in the zone.
        spacing: root.ownLine ? 4 : 5

        Item {
            id: topRow
            width: parent.width
            height: root.ownLine ? Math.max(art.height, transport.height)
                                 : Math.max(44, texts.height, transport.height)

            KeyedSwap {
                id: art
                width: root.artSize
                height: root.artSize
                visible: root.artSize > 0
                anchors.verticalCenter: parent.verticalCenter
                key: root.trackKey
                snapshot: ({ ownKey: root.trackKey, image: root.artwork })
                delegate: Component {
                    AlbumArtView {
                        id: artView
                        objectName: "albumArt"
                        property string ownKey
                        size: root.artSize
                        // Follows the record while it shows this track; once
                        // leaving, it keeps the cover it had.
                        Binding on image {
                            value: root.artwork
                            when: root.trackKey === artView.ownKey
                            restoreMode: Binding.RestoreNone
                        }
                        function enter() { opacity = 0; fadeIn.start() }
                        function leave() { fadeOut.start() }
                        NumberAnimation { id: fadeIn; target: artView; property: "opacity"; to: 1; duration: 350; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                        SequentialAnimation {
                            id: fadeOut
                            NumberAnimation { target: artView; property: "opacity"; to: 0; duration: 350; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
                            ScriptAction { script: artView.destroy() }
                        }
                    }
                }
            }

            // Beside the cover, or on its own line under this row (the
            // column leaves that line free).
            Item {
                id: texts
                x: root.ownLine ? 0 : art.width + 8
                y: root.ownLine ? topRow.height + content.spacing : (topRow.height - height) / 2
                width: Math.max(0, root.ownLine ? topRow.width : transport.x - 8 - x)
                height: 16 + 2 + 13
                clip: true

                KeyedSwap {
                    anchors.fill: parent
                    key: root.trackKey
                    snapshot: ({ title: root.title, artist: root.artist })
                    delegate: Component {
                        Column {
                            id: block
                            property string title
                            property string artist
                            width: parent ? parent.width : 0
                            spacing: 2
                            function enter() { y = height; opacity = 0; moveIn.start() }
                            function leave() { moveOut.start() }

                            MarqueeText {
                                objectName: "titleText"
                                width: parent.width
                                height: 16
                                text: block.title.length > 0 ? block.title : "Nothing Playing"
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: "white"
                            }
                            MarqueeText {
                                objectName: "artistText"
                                visible: block.artist.length > 0
                                width: parent.width
                                height: 13
                                text: block.artist
                                font.pixelSize: 10
                                color: Qt.rgba(1, 1, 1, 0.5)
                            }

                            ParallelAnimation {
                                id: moveIn
                                NumberAnimation { target: block; property: "y"; to: 0; duration: 380; easing.type: Easing.OutCubic }
                                NumberAnimation { target: block; property: "opacity"; to: 1; duration: 380; easing.type: Easing.OutCubic }
                            }
                            SequentialAnimation {
                                id: moveOut
                                ParallelAnimation {
                                    NumberAnimation { target: block; property: "y"; to: -block.height; duration: 380; easing.type: Easing.OutCubic }
                                    NumberAnimation { target: block; property: "opacity"; to: 0; duration: 380; easing.type: Easing.OutCubic }
                                }
                                ScriptAction { script: block.destroy() }
                            }
                        }
                    }
                }
            }

            Row {
                id: transport
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 0

                TransportButton {
                    objectName: "previousButton"
                    width: root.buttonWidth
                    symbol: "backward.fill"
                    onClicked: if (root.mediaService) root.mediaService.previousTrack()
                }
                TransportButton {
                    objectName: "playPauseButton"
                    width: root.buttonWidth
                    symbol: root.isPlaying ? "pause.fill" : "play.fill"
                    symbolSize: 15
                    onClicked: if (root.mediaService) root.mediaService.togglePlayPause()
                }
                TransportButton {
                    objectName: "nextButton"
                    width: root.buttonWidth
                    symbol: "forward.fill"
                    onClicked: if (root.mediaService) root.mediaService.nextTrack()
                }
            }
        }

        Item {
            width: parent.width
            height: texts.height
            visible: root.ownLine
        }

        MediaProgressBar {
            id: progress
            objectName: "progressBar"
            width: parent.width
            visible: opacity > 0
            opacity: root.hasTitle ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: root.easeInOut }
            }
            duration: root.mediaService ? root.mediaService.duration : 0
            elapsedAtFetch: root.mediaService ? root.mediaService.elapsedAtFetch : 0
            // Qt 6.4's qmllint has no type for a 64-bit integer.
            fetchTimestamp: root.mediaService ? root.mediaService.fetchTimestamp : 0 // qmllint disable type
            isPlaying: root.isPlaying
            now: root.now
            barHeight: 3
        }
    }
}
