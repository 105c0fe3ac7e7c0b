pragma ComponentBehavior: Bound
import QtQuick

// Replaces its content with a fresh instance of `delegate` whenever `key`
// changes; the delegate animates itself in (enter()) and out (leave(), after
// which it destroys itself). Each instance gets the values of `snapshot` at
// its creation, so a leaving instance keeps showing the old content.
Item {
    id: swap

    property string key
    property Component delegate
    property var snapshot: ({})
    property Item current: null

    function swapIn(animated) {
        const old = current
        current = delegate.createObject(swap, snapshot)
        if (animated && current.enter)
            current.enter()
        if (old) {
            if (animated && old.leave)
                old.leave()
            else
                old.destroy()
        }
    }

    // Later, so that `snapshot` already holds the values that came with the key.
    // Qt 6.4's qmllint does not take Qt.callLater for a method.
    onKeyChanged: if (delegate) Qt.callLater(swap.swapIn, true) // qmllint disable type
    Component.onCompleted: swapIn(false)
}
