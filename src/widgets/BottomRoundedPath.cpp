/*
 * Builds an outline with square top and curved bottom corners, and the same shape as separate
 * pieces. The corner images are filled from the full path function, so their curves match those of
 * the whole outline.
 */
#include "BottomRoundedPath.h"

#include <QPainter>

#include <cmath>

QPainterPath bottomRoundedPath(const QRectF &rect, double radius)
{
    const double r = radius;
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.right(), rect.top());
    path.lineTo(rect.right(), rect.bottom() - r);
    // The control point is the square corner itself, so the curve meets both edges without a kink.
    path.quadTo(rect.right(), rect.bottom(), rect.right() - r, rect.bottom());
    path.lineTo(rect.left() + r, rect.bottom());
    path.quadTo(rect.left(), rect.bottom(), rect.left(), rect.bottom() - r);
    path.closeSubpath();
    return path;
}

namespace {
bool whole(double v)
{
    return std::isfinite(v) && v == std::floor(v);
}
} // namespace

std::optional<BottomRoundedPieces> bottomRoundedPieces(const QSizeF &size, double radius)
{
    const double w = size.width();
    const double h = size.height();
    const double r = radius;
    // A width of exactly two radii passes and leaves the bottom piece with zero width.
    if (!whole(w) || !whole(h) || !whole(r) || r < 1 || w < 2 * r || h < r)
        return std::nullopt;
    // For 100 × 40 and radius 10, the body is 100 × 30, the bottom 80 × 10 from x = 10, and the
    // right corner starts at x = 90.
    return BottomRoundedPieces{QRectF(0, 0, w, h - r), QRectF(r, h - r, w - 2 * r, r), QRectF(0, h - r, r, r),
                               QRectF(w - r, h - r, r, r)};
}

QImage bottomRoundedCorner(int radius, const QColor &color, bool right)
{
    QImage image(radius, radius, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The smallest outline with both corners whole: `radius` tall, the
    // corners two pixels apart. Its bottom left or right square is the corner.
    const QRectF outline(0, 0, 2.0 * radius + 2, radius);
    // With radius 10 the outline is 22 wide and its right corner starts at 12, hence the shift by
    // radius + 2.
    if (right)
        painter.translate(-(radius + 2), 0);
    painter.fillPath(bottomRoundedPath(outline, radius), color);
    return image;
}
