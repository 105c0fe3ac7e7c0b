#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>

// The overlay's outline: square at the top, the two bottom corners rounded
// by quadratic curves of radius `radius`. The radius is used as given.
QPainterPath bottomRoundedPath(const QRectF &rect, double radius);

// The outline of a whole-pixel size with a whole-pixel radius, cut into two
// rectangles and two radius-sized corners that together cover the filled
// path exactly once. Only the rectangles follow the size, so an outline that
// grows every frame need not be painted again. Empty where the path cannot
// be cut so (a fractional size or radius, corners that meet or overlap).
struct BottomRoundedPieces {
    QRectF body; // the full width, above the corners
    QRectF bottom; // between the corners
    QRectF leftCorner; // radius × radius, at the bottom left
    QRectF rightCorner; // radius × radius, at the bottom right
};
std::optional<BottomRoundedPieces> bottomRoundedPieces(const QSizeF &size, double radius);

// The path filled with `color` inside one corner piece of radius `radius`
// (whole pixels), antialiased, as it is inside the whole outline.
QImage bottomRoundedCorner(int radius, const QColor &color, bool right);
