#pragma once

#include <QPainterPath>
#include <QRectF>

// The overlay's outline: square at the top, the two bottom corners rounded
// by quadratic curves of radius `radius`. The radius is used as given.
QPainterPath bottomRoundedPath(const QRectF &rect, double radius);
