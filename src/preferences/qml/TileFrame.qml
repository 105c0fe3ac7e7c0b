pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A rounded tile's fill and its border drawn inside the shape, solid or
// dashed (4 on, 3 off).
Shape {
    id: frame
    property real radius: 10
    property color fillColor: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 1
    property bool dashed: false

    // The stroke runs half its width inside the edge.
    readonly property real inset: borderWidth / 2
    readonly property real r: Math.max(0, Math.min(radius - inset, width / 2 - inset, height / 2 - inset))
    readonly property real x0: inset
    readonly property real y0: inset
    readonly property real x1: width - inset
    readonly property real y1: height - inset

    antialiasing: true
    ShapePath {
        fillColor: frame.fillColor
        strokeColor: frame.borderColor
        strokeWidth: frame.borderWidth
        strokeStyle: frame.dashed ? ShapePath.DashLine : ShapePath.SolidLine
        // In units of the stroke width.
        dashPattern: [4 / frame.borderWidth, 3 / frame.borderWidth]
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10
        dashOffset: 0
        startX: frame.x0 + frame.r; startY: frame.y0
        PathLine { x: frame.x1 - frame.r; y: frame.y0 }
        PathArc { x: frame.x1; y: frame.y0 + frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.x1; y: frame.y1 - frame.r }
        PathArc { x: frame.x1 - frame.r; y: frame.y1; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.x0 + frame.r; y: frame.y1 }
        PathArc { x: frame.x0; y: frame.y1 - frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.x0; y: frame.y0 + frame.r }
        PathArc { x: frame.x0 + frame.r; y: frame.y0; radiusX: frame.r; radiusY: frame.r }
    }
}
