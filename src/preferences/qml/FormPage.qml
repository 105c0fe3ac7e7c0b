import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// A pane's scrolling column of form sections.
ScrollView {
    id: page
    default property alias sections: column.data
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        id: column
        x: 20
        y: 16
        width: page.availableWidth - 40
        spacing: 18
    }
}
