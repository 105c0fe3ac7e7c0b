pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.NowPlaying

// The cover, cropped to fill a rounded square, or a note symbol without one.
Item {
    id: art

    property var image
    property real size: 44
    readonly property bool hasImage: cover.hasImage
    readonly property real placeholderSize: size * 0.38

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    ArtworkImage {
        id: cover
        objectName: "artworkImage"
        anchors.fill: parent
        radius: 6
        // Qt 6.4's qmllint has no type for QImage.
        image: art.image === undefined || art.image === null ? undefined : art.image // qmllint disable type
        opacity: hasImage ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: 350; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
    }

    Text {
        objectName: "artPlaceholder"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: NowPlayingFormat.glyph("music.note")
        font.family: NowPlayingFormat.symbolFontFamily
        font.pixelSize: art.placeholderSize
        color: Qt.rgba(1, 1, 1, 0.3)
        opacity: art.hasImage ? 0 : 1
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
    }
}
