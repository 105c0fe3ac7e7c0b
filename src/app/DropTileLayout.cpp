/*
 * Divides the window's width into equal tiles and maps a pointer position back to a tile with the
 * same stride, tile width plus spacing.
 */
#include "DropTileLayout.h"

#include <cmath>

namespace DropTileLayout {

double tileWidth(int count, double width)
{
    if (count <= 0)
        return 0;
    return (width - 2 * rowInset - (count - 1) * tileSpacing) / count;
}

double tileX(int index, int count, double width)
{
    return rowInset + index * (tileWidth(count, width) + tileSpacing);
}

std::optional<int> tileIndexAt(double x, int count, double width)
{
    if (count <= 0)
        return std::nullopt;
    // With 4 tiles in 800 the stride is 196.5: x = 206.5 gives 1, x = 0 gives -0.0 and so tile 0,
    // x = 796 gives 4 and so none.
    const double q = std::trunc((x - rowInset) / (tileWidth(count, width) + tileSpacing));
    if (!std::isfinite(q) || q < 0 || q >= count)
        return std::nullopt;
    return int(q);
}

} // namespace DropTileLayout
