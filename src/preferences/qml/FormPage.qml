pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Fusion

// A pane's scrolling column of form sections.
ScrollView {
    id: page
    default property alias sections: column.data
    contentWidth: availableWidth
    // The same margin below the last section as above the first.
    contentHeight: column.implicitHeight + 32
    clip: true

    ColumnLayout {
        id: column
        objectName: "formColumn"
        x: 20
        y: 16
        // The right margin leaves room for the scroll bar when one shows.
        width: page.availableWidth - 40
        spacing: 18
    }
}
