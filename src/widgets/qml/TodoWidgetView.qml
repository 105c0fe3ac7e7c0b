import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Widgets

// The todo zone: up to three open to-dos, an add field and the trash list.
Item {
    id: root

    property string kind
    // The shared TodoService.
    property TodoService todo: null

    readonly property alias model: vm
    readonly property color green: Qt.rgba(0.3, 0.9, 0.5, 1)
    readonly property color blue: Qt.rgba(0.3, 0.7, 1.0, 1)

    implicitWidth: 154
    implicitHeight: 90

    TodoWidgetModel {
        id: vm
        objectName: "todoModel"
        service: root.todo
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            // The header line common to all zones.
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            Text {
                objectName: "zoneHeader"
                Layout.alignment: Qt.AlignTop
                // Left out of a zone too narrow for it beside the buttons.
                visible: root.width - 20 - 30 >= implicitWidth
                text: "Todo"
                font.pixelSize: 9
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.4)
            }
            Item { Layout.fillWidth: true }
            SymbolGlyph {
                objectName: "trashButton"
                visible: vm.hasTrash
                symbol: "trash"
                size: 9
                color: Qt.rgba(1, 1, 1, 0.35)
                Layout.rightMargin: 4
                TapHandler { onTapped: vm.toggleTrash() }
            }
            Item {
                objectName: "addButton"
                implicitWidth: 16
                implicitHeight: 16
                SymbolGlyph {
                    anchors.centerIn: parent
                    symbol: vm.showingAdd ? "xmark" : "plus"
                    size: 9
                    font.weight: Font.DemiBold
                    color: root.green
                }
                TapHandler { onTapped: vm.toggleAdd() }
            }
        }

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (vm.face) {
                case TodoWidgetModel.AddRow: return addRow
                case TodoWidgetModel.TrashList: return trashList
                case TodoWidgetModel.AccessHint: return accessHint
                case TodoWidgetModel.AllDone: return allDone
                default: return todoList
                }
            }
        }
    }

    // The faces below are made by a Loader, which in Qt 6.4 cannot make a
    // component bound to this file (pragma ComponentBehavior: Bound); they
    // read this file's ids from its context instead.
    // qmllint disable unqualified
    Component {
        id: addRow
        Item {
            objectName: "addRow"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 6
                TextField {
                    id: field
                    objectName: "addField"
                    text: vm.newTitle
                    onTextEdited: vm.newTitle = text
                    onAccepted: vm.submit()
                    placeholderText: "New task\u2026"
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
                    color: "white"
                    font.pixelSize: 10
                    background: null
                    padding: 0
                    selectByMouse: true
                    Layout.fillWidth: true
                    // The overlay takes no keyboard focus of its own: the field
                    // asks for it as "+" opens it, and again on a click into it.
                    Component.onCompleted: grant.request()
                    onPressed: grant.request()
                    WindowFocusGrant {
                        id: grant
                        objectName: "focusGrant"
                        item: field
                    }
                }
                SymbolGlyph {
                    objectName: "submitButton"
                    symbol: "arrow.up.circle.fill"
                    size: 14
                    color: vm.canSubmit ? root.green : Qt.rgba(1, 1, 1, 0.25)
                    TapHandler {
                        enabled: vm.canSubmit
                        onTapped: vm.submit()
                    }
                }
            }
        }
    }

    Component {
        id: trashList
        Item {
            objectName: "trashList"
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 3
                Repeater {
                    model: vm.trashRows
                    delegate: RowLayout {
                        id: trashRow
                        required property string title
                        required property int index
                        objectName: "trashRow"
                        spacing: 6
                        Layout.fillWidth: true
                        Text {
                            text: trashRow.title
                            textFormat: Text.PlainText
                            font.pixelSize: 9
                            color: Qt.rgba(1, 1, 1, 0.45)
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            wrapMode: Text.NoWrap
                            Layout.fillWidth: true
                        }
                        SymbolGlyph {
                            objectName: "restoreButton"
                            symbol: "arrow.uturn.left"
                            size: 9
                            color: root.blue
                            TapHandler { onTapped: vm.restore(trashRow.index) }
                        }
                    }
                }
                Text {
                    objectName: "trashMoreText"
                    visible: text.length > 0
                    text: vm.trashMoreText
                    font.pixelSize: 8
                    color: Qt.rgba(1, 1, 1, 0.3)
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }

    Component {
        id: accessHint
        Item {
            objectName: "accessHint"
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 20
                spacing: 3
                SymbolGlyph {
                    symbol: "checklist"
                    size: 14
                    color: Qt.rgba(1, 1, 1, 0.35)
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    objectName: "hintText"
                    text: "Grant Task List Access"
                    font.pixelSize: 8
                    color: Qt.rgba(1, 1, 1, 0.4)
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component {
        id: allDone
        Item {
            objectName: "allDone"
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 3
                SymbolGlyph {
                    symbol: "checkmark.circle"
                    size: 14
                    color: Qt.rgba(0.3, 0.9, 0.5, 0.6)
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    text: "All done!"
                    font.pixelSize: 9
                    color: Qt.rgba(1, 1, 1, 0.35)
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }

    Component {
        id: todoList
        Item {
            objectName: "todoList"
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 3
                Repeater {
                    model: vm.rows
                    delegate: TodoRowView {
                        id: todoRow
                        required property int index
                        required title
                        required isCompleted
                        objectName: "todoRow"
                        Layout.fillWidth: true
                        onCompleteClicked: vm.complete(todoRow.index)
                        onDeleteClicked: vm.remove(todoRow.index)
                    }
                }
                Text {
                    objectName: "moreText"
                    visible: text.length > 0
                    text: vm.moreText
                    font.pixelSize: 8
                    color: Qt.rgba(1, 1, 1, 0.3)
                    Layout.topMargin: 2
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }
}
