import QtQuick
import QtQuick.Layouts
import Brimlet.Widgets

// The calendar zone: the running event (live), else the next one, else an
// empty notice; without access a hint.
Item {
    id: root

    property string kind
    // The shared CalendarService.
    property CalendarService cal: null

    readonly property alias model: vm

    implicitWidth: 154
    implicitHeight: 90

    CalendarWidgetModel {
        id: vm
        objectName: "calendarModel"
        service: root.cal
    }

    Loader {
        anchors.fill: parent
        sourceComponent: vm.face === CalendarWidgetModel.AccessHint ? accessHint
                       : vm.face === CalendarWidgetModel.EventBlock ? eventBlock : emptyNotice
    }

    // The faces below are made by a Loader, which in Qt 6.4 cannot make a
    // component bound to this file (pragma ComponentBehavior: Bound); they
    // read this file's ids from its context instead.
    // qmllint disable unqualified
    Component {
        id: accessHint
        Item {
            objectName: "accessHint"
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 12
                spacing: 3
                SymbolGlyph {
                    symbol: "calendar.badge.exclamationmark"
                    size: 16
                    color: Qt.rgba(1, 1, 1, 0.5)
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    objectName: "hintText"
                    text: "Grant Calendar Access"
                    font.pixelSize: 9
                    color: Qt.rgba(1, 1, 1, 0.45)
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component {
        id: emptyNotice
        Item {
            objectName: "emptyNotice"
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 2
                SymbolGlyph {
                    symbol: "calendar"
                    size: 15
                    color: Qt.rgba(1, 1, 1, 0.35)
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: "No events today"
                    font.pixelSize: 9
                    color: Qt.rgba(1, 1, 1, 0.35)
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }

    Component {
        id: eventBlock
        Item {
            objectName: "eventBlock"
            ColumnLayout {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 3

                RowLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    // Wide enough for the live ring (16 points across), so it
                    // keeps the inset and clears the label.
                    Item {
                        objectName: "eventDot"
                        implicitWidth: vm.live ? 16 : 7
                        implicitHeight: 7
                        Rectangle {
                            anchors.centerIn: parent
                            width: 7
                            height: 7
                            radius: width / 2
                            color: vm.eventColor
                        }
                        // The ring around a live event's dot: a 3-point stroke
                        // centred on the dot's outline, grown by 1.6.
                        Rectangle {
                            objectName: "liveRing"
                            visible: vm.live
                            anchors.centerIn: parent
                            width: 10
                            height: 10
                            radius: 5
                            color: "transparent"
                            border.width: 3
                            border.color: Qt.rgba(vm.eventColor.r, vm.eventColor.g, vm.eventColor.b, 0.4)
                            scale: 1.6
                        }
                    }
                    Text {
                        objectName: "headerText"
                        text: vm.headerText
                        textFormat: Text.PlainText
                        font.pixelSize: 8
                        font.weight: vm.live ? Font.Bold : Font.Medium
                        color: vm.live ? vm.eventColor : Qt.rgba(1, 1, 1, 0.55)
                        elide: Text.ElideRight
                        Layout.minimumWidth: 0
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "countText"
                        // Only where the header keeps room for its first word.
                        visible: text.length > 0
                                 && parent.width - parent.children[0].width - 10 - implicitWidth >= headerWord.width
                        TextMetrics {
                            id: headerWord
                            font.pixelSize: 8
                            font.weight: Font.Bold
                            text: vm.headerText.split(" ")[0]
                        }
                        text: vm.countText
                        font.pixelSize: 8
                        color: Qt.rgba(1, 1, 1, 0.4)
                    }
                }
                Text {
                    objectName: "titleText"
                    text: vm.title
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "detailText"
                    text: vm.detailText
                    textFormat: Text.PlainText
                    font.pixelSize: 9
                    color: Qt.rgba(1, 1, 1, 0.5)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }
        }
    }
}
