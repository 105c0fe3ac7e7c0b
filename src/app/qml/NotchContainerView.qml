pragma ComponentBehavior: Bound
import QtQuick
import Brimlet.App

// The root of every overlay window: picks the face from the two flags and
// builds it afresh each time it becomes the face.
Item {
    id: root

    required property real notchWidth
    required property real notchHeight
    required property real cornerRadius
    // The window's NotchState (named so, as Item already has a `state`).
    required property NotchState notchState
    // The shared services and the drag, the same for every window.
    required property NotchContext services
    required property string farLeftWidget
    required property string leftWidget
    required property string centerWidget
    required property string rightWidget
    required property string farRightWidget
    required property real farLeftZoneWidth
    required property real leftZoneWidth
    required property real centerZoneWidth
    required property real rightZoneWidth
    required property real farRightZoneWidth
    required property real expandedTopPadding

    readonly property DragSession dragSession: services ? services.dragSession : null
    readonly property bool isDragging: dragSession ? dragSession.isDragging : false
    readonly property bool isExpanded: notchState ? notchState.isExpanded : false
    readonly property string face: OverlayFaces.faceFor(isDragging, isExpanded)
    // The face on screen now (the one fading out is not counted).
    property string shownFace: ""
    property Item faceItem: null
    property bool lastDragging: false

    onFaceChanged: showFace()
    Component.onCompleted: showFace()

    function showFace() {
        if (face === shownFace)
            return
        // A change of the drag flag fades in 0.2 s; one of the expansion
        // flag follows the panel's spring.
        const byDrag = isDragging !== lastDragging
        lastDragging = isDragging
        const first = shownFace === ""
        const duration = first ? 0 : (byDrag ? 200 : 350)
        const easing = byDrag ? Easing.InOutQuad : Easing.OutCubic
        const old = faceItem
        if (old) {
            old.duration = duration
            old.easingType = easing
            old.shown = 0
            old.objectName = "leaving"
            old.destroy(duration + 50)
        }
        const holder = holderComponent.createObject(root, {
            kind: face, duration: duration, easingType: easing, objectName: "face:" + face
        })
        const content = face === "dropRow" ? dropRowFace : face === "expanded" ? expandedFace : collapsedFace
        content.createObject(holder)
        holder.shown = 1
        faceItem = holder
        shownFace = face
    }

    Component {
        id: holderComponent
        Item {
            id: holder
            property string kind
            property real shown: 0
            property int duration: 0
            property int easingType: Easing.InOutQuad
            anchors.fill: parent
            // In the 256 steps a pixel can show: the fade's last frames would
            // otherwise repaint the face without changing a pixel.
            opacity: Math.round(shown * 255) / 255
            // The zones scale from 0.97 about the centre as they fade, in nine
            // steps: text is rasterised anew at each new scale, and the font
            // engine keeps ten scales, so each showing reuses the last one's.
            scale: kind === "expanded" ? 0.97 + 0.03 * Math.round(shown * 9) / 9 : 1
            Behavior on shown {
                NumberAnimation { duration: holder.duration; easing.type: holder.easingType }
            }
        }
    }

    Component {
        id: dropRowFace
        Item {
            anchors.fill: parent
            BottomRoundedShape {
                anchors.fill: parent
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.85)
                visible: !dropRowLoader.item
            }
            ViewLoader {
                id: dropRowLoader
                anchors.fill: parent
                properties: ({ service: root.services.dropService, session: root.dragSession })
                source: WidgetViews.dropRowUrl()
            }
        }
    }

    Component {
        id: expandedFace
        Item {
            anchors.fill: parent
            // The outline follows the window; the zones are laid out once at
            // the panel's final size, centred, and the growing window reveals
            // them (laying text out again on every frame of the growth is most
            // of a hover's cost).
            BottomRoundedShape {
                anchors.fill: parent
                radius: 12
                color: "black"
            }
            FiveZoneExpandedView {
                x: Math.round((parent.width - width) / 2)
                width: OverlayFaces.expandedWidth
                height: root.expandedTopPadding + OverlayFaces.expandedContentHeight
                farLeftWidget: root.farLeftWidget
                leftWidget: root.leftWidget
                centerWidget: root.centerWidget
                rightWidget: root.rightWidget
                farRightWidget: root.farRightWidget
                services: root.services
                farLeftZoneWidth: root.farLeftZoneWidth
                leftZoneWidth: root.leftZoneWidth
                centerZoneWidth: root.centerZoneWidth
                rightZoneWidth: root.rightZoneWidth
                farRightZoneWidth: root.farRightZoneWidth
                expandedTopPadding: root.expandedTopPadding
            }
        }
    }

    Component {
        id: collapsedFace
        // At the notch's size, centred: the strip is laid out once, not on
        // every frame of the window's growth or shrinking around it.
        Item {
            x: Math.round((parent.width - width) / 2)
            width: root.notchWidth
            height: root.notchHeight
            BottomRoundedShape {
                anchors.fill: parent
                radius: root.cornerRadius
                color: "black"
                visible: !stripLoader.item
            }
            ViewLoader {
                id: stripLoader
                anchors.fill: parent
                properties: ({
                    cornerRadius: root.cornerRadius,
                    mediaService: root.services.mediaService,
                    pomodoroService: root.services.pomodoroService,
                    calendarService: root.services.calendarService,
                    bluetoothService: root.services.bluetoothService,
                    systemMonitor: root.services.systemMonitor,
                    dropService: root.services.dropService,
                    screenCount: Application.screens.length
                })
                source: WidgetViews.collapsedStripUrl()
            }
        }
    }
}
