import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion
import Brimlet.Preferences

// The overlay switch, the login item, the notch's dimensions and a preview.
FormPage {
    id: pane
    required property PreferencesContext context
    readonly property var manager: context.manager

    GeneralPaneState {
        id: paneState
        context: pane.context
    }
    SystemPalette { id: pal }

    FormSection {
        Switch {
            objectName: "enabledSwitch"
            text: "Enable Notch overlay"
            checked: pane.manager.isEnabled
            onToggled: pane.manager.isEnabled = checked
        }
        Switch {
            objectName: "launchSwitch"
            text: "Launch at login"
            checked: paneState.launchAtLogin
            onToggled: paneState.launchAtLogin = checked
        }
    }

    FormSection {
        header: "Dimensions"
        LabeledSlider {
            objectName: "widthSlider"
            label: "Width"
            from: 120; to: 400
            value: pane.manager.notchWidth
            valueText: paneState.formatPoints(pane.manager.notchWidth)
            onMoved: v => pane.manager.notchWidth = v
        }
        LabeledSlider {
            objectName: "heightSlider"
            label: "Height"
            from: 24; to: 72
            value: pane.manager.notchHeight
            valueText: paneState.formatPoints(pane.manager.notchHeight)
            onMoved: v => pane.manager.notchHeight = v
        }
        LabeledSlider {
            objectName: "radiusSlider"
            label: "Corner Radius"
            from: 0; to: 24
            value: pane.manager.cornerRadius
            valueText: paneState.formatPoints(pane.manager.cornerRadius)
            onMoved: v => pane.manager.cornerRadius = v
        }
    }

    FormSection {
        header: "Expanded State"
        LabeledSlider {
            objectName: "paddingSlider"
            label: "Top Padding"
            from: 0; to: 120
            value: pane.manager.expandedTopPadding
            valueText: paneState.formatPoints(pane.manager.expandedTopPadding)
            onMoved: v => pane.manager.expandedTopPadding = v
        }
        Label {
            text: "Black space at the top of the expanded notch. Set to 0 to hide it, or increase to cover the physical notch area on your display."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pointSize: Qt.application.font.pointSize * 0.85
            color: Qt.rgba(pal.windowText.r, pal.windowText.g, pal.windowText.b, 0.6)
            Layout.fillWidth: true
        }
    }

    FormSection {
        header: "Preview"
        NotchPreview {
            objectName: "preview"
            Layout.fillWidth: true
            Layout.minimumHeight: 64
            notchWidth: paneState.previewWidth
            notchHeight: paneState.previewHeight
            cornerRadius: paneState.previewRadius
        }
    }
}
