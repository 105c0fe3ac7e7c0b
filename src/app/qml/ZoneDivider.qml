pragma ComponentBehavior: Bound
import QtQuick

// The hairline between two zones, 10 points short of the row's top and bottom.
Item {
    implicitWidth: 1

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        color: Qt.rgba(1, 1, 1, 0.07)
    }
}
