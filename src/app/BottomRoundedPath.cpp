/*
 * Traces a closed outline clockwise from the top left, with square top corners and bottom corners
 * curved between points one radius from each corner.
 */
#include "BottomRoundedPath.h"

QPainterPath bottomRoundedPath(const QRectF &rect, double radius)
{
    const double r = radius;
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.right(), rect.top());
    path.lineTo(rect.right(), rect.bottom() - r);
    path.quadTo(rect.right(), rect.bottom(), rect.right() - r, rect.bottom());
    path.lineTo(rect.left() + r, rect.bottom());
    path.quadTo(rect.left(), rect.bottom(), rect.left(), rect.bottom() - r);
    path.closeSubpath();
    return path;
}
