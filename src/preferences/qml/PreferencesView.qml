import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// The Preferences window's content: the six sections in a sidebar and the
// selected section's pane, made afresh at each selection.
Rectangle {
    id: view
    // The panes are made by a Loader, which in Qt 6.4 cannot make a
    // component bound to this file (pragma ComponentBehavior: Bound), so the
    // components here read this file's ids from its context.
    // qmllint disable unqualified
    required property PreferencesContext context
    // The selected section's title; never empty.
    property string selection: "General"

    implicitWidth: 820
    implicitHeight: 740
    color: pal.window
    SystemPalette { id: pal }

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        // One colour for the whole column: the rows draw only the selection.
        Rectangle {
            objectName: "sidebarColumn"
            SplitView.minimumWidth: 160
            SplitView.preferredWidth: 180
            color: Qt.tint(pal.window, Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.04))

            ListView {
                id: sidebar
                objectName: "sidebar"
                anchors.fill: parent
                topMargin: 8
                interactive: false
                model: view.context.sectionTitles
                // Qt 6.4's qmllint knows no list methods on a QStringList.
                currentIndex: view.context.sectionTitles.indexOf(view.selection) // qmllint disable type
                delegate: ItemDelegate {
                    id: sectionRow
                    required property int index
                    required property string modelData
                    objectName: "section_" + modelData
                    width: ListView.view.width
                    highlighted: ListView.isCurrentItem
                    onClicked: view.selection = modelData
                    readonly property color textColor: highlighted ? pal.highlightedText : pal.windowText
                    background: Rectangle {
                        color: sectionRow.highlighted ? pal.highlight
                            : sectionRow.hovered ? Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.06)
                            : "transparent"
                    }
                    contentItem: Row {
                        spacing: 8
                        Text {
                            text: view.context.sectionIcon(sectionRow.modelData)
                            textFormat: Text.PlainText
                            font.family: view.context.symbolFont
                            font.pixelSize: 16
                            color: sectionRow.textColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Label {
                            text: sectionRow.modelData
                            textFormat: Text.PlainText
                            color: sectionRow.textColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }

        ColumnLayout {
            SplitView.fillWidth: true
            spacing: 0
            Label {
                objectName: "navigationTitle"
                text: view.selection
                textFormat: Text.PlainText
                font.pointSize: Application.font.pointSize * 1.3
                font.bold: true
                Layout.margins: 14
                Layout.bottomMargin: 4
            }
            Loader {
                id: paneLoader
                objectName: "paneLoader"
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: {
                    switch (view.selection) {
                    case "Widgets": return widgetsPane
                    case "Profiles": return profilesPane
                    case "Drop Actions": return dropActionsPane
                    case "Permissions": return permissionsPane
                    case "About": return aboutPane
                    default: return generalPane
                    }
                }
            }
        }
    }

    Component { id: generalPane; GeneralPane { objectName: "GeneralPane"; context: view.context } }
    Component { id: widgetsPane; WidgetsPane { objectName: "WidgetsPane"; context: view.context } }
    Component { id: profilesPane; ProfilesPane { objectName: "ProfilesPane"; context: view.context } }
    Component { id: dropActionsPane; DropActionsPane { objectName: "DropActionsPane"; context: view.context } }
    Component { id: permissionsPane; PermissionsPane { objectName: "PermissionsPane"; context: view.context } }
    Component { id: aboutPane; AboutPane { objectName: "AboutPane"; context: view.context } }
}
