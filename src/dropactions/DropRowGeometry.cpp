/*
 * Splits the row's width into equal slots for drawing and finds the slot under a point, both from
 * one slot width.
 */
#include "DropRowGeometry.h"

#include <cmath>

namespace DropRow {

namespace {
// Callers rule out a zero count first. Three tiles in 332 points: (332 - 20 - 12) / 3 = 100 each.
double slotWidth(int count, double width)
{
    return (width - 2 * kInset - (count - 1) * kGap) / count;
}
} // namespace

QList<Tile> tiles(int count, double width)
{
    QList<Tile> list;
    if (count <= 0)
        return list;
    const double slot = slotWidth(count, width);
    for (int i = 0; i < count; ++i)
        list.append({kInset + i * (slot + kGap), slot});
    return list;
}

std::optional<int> hitTest(double x, int count, double width)
{
    if (count <= 0)
        return std::nullopt;
    // Dividing by tile plus gap gives the gap to the tile before it: with 100-point tiles, x = 112
    // gives 102 / 106, so index 0.
    const double index = std::trunc((x - kInset) / (slotWidth(count, width) + kGap));
    // A row too narrow for its tiles divides by zero or less.
    if (!std::isfinite(index) || index < 0 || index >= count)
        return std::nullopt;
    // The range check comes first because converting an out-of-range double to int is undefined.
    return int(index);
}

} // namespace DropRow
