pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.Widgets
import Brimlet.App

// The window's notice, above every face: centred over the collapsed
// strip, and in the black band above the zones while the panel is open.
// The drop row says the status itself, so the notice stands aside there.
Item {
    id: layer

    // The window's OverlayNotice (text, hasNotice).
    property OverlayNotice notice: null
    property NotchState notchState: null
    property DragSession dragSession: null
    property real expandedTopPadding: 20

    readonly property bool expanded: notchState ? notchState.isExpanded : false
    readonly property bool dragging: dragSession ? dragSession.isDragging : false
    readonly property bool showing: notice !== null && notice.hasNotice && !dragging

    LiveNoticeView {
        id: capsule
        objectName: "notice"
        width: layer.width
        height: layer.expanded ? Math.max(implicitHeight, layer.expandedTopPadding) : layer.height
        visible: opacity > 0
        opacity: layer.showing ? 1 : 0
        // Set only while a notice shows, so the text stays while it fades out.
        Connections {
            target: layer.notice
            function onChanged() {
                if (layer.notice.hasNotice)
                    capsule.text = layer.notice.text
            }
        }
        Component.onCompleted: if (layer.notice && layer.notice.hasNotice) text = layer.notice.text
        Behavior on opacity {
            NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
    }
}
