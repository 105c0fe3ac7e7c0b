pragma ComponentBehavior: Bound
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
    // One caption column for every slider of the pane.
    readonly property real labelColumn: Math.max(widthSlider.captionWidth, heightSlider.captionWidth,
                                                 radiusSlider.captionWidth, paddingSlider.captionWidth)

    FormSection {
        PrefsSwitch {
            objectName: "enabledSwitch"
            text: "Enable Notch overlay"
            checked: pane.manager.isEnabled
            onToggled: pane.manager.isEnabled = checked
        }
        PrefsSwitch {
            objectName: "launchSwitch"
            text: "Launch at login"
            checked: paneState.launchAtLogin
            onToggled: paneState.launchAtLogin = checked
        }
    }

    FormSection {
        header: "Dimensions"
        LabeledSlider {
            id: widthSlider
            objectName: "widthSlider"
            labelWidth: pane.labelColumn
            label: "Width"
            from: 120; to: 400
            value: pane.manager.notchWidth
            valueText: paneState.formatPoints(pane.manager.notchWidth)
            onMoved: v => pane.manager.notchWidth = v
        }
        LabeledSlider {
            id: heightSlider
            objectName: "heightSlider"
            labelWidth: pane.labelColumn
            label: "Height"
            from: 24; to: 72
            value: pane.manager.notchHeight
            valueText: paneState.formatPoints(pane.manager.notchHeight)
            onMoved: v => pane.manager.notchHeight = v
        }
        LabeledSlider {
            id: radiusSlider
            objectName: "radiusSlider"
            labelWidth: pane.labelColumn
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
            id: paddingSlider
            objectName: "paddingSlider"
            labelWidth: pane.labelColumn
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
            font.pointSize: Application.font.pointSize * 0.85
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
