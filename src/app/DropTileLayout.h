#pragma once

#include <optional>

// The row of drop-action tiles across the expanded window. The drop row's
// layout and the drop hit test both use these numbers, so the highlighted
// tile is always the one that runs.
namespace DropTileLayout {
// Padding left and right of the row.
inline constexpr double rowInset = 10;
inline constexpr double tileSpacing = 6;
// The expanded window's width.
inline constexpr double defaultWidth = 800;

// Width of each of `count` equal tiles in a window `width` wide.
double tileWidth(int count, double width = defaultWidth);
// Left edge of tile `index`.
double tileX(int index, int count, double width = defaultWidth);
// The tile under x (0 at the window's left edge). A point in the gap after
// a tile belongs to that tile; the quotient is truncated toward zero, so
// the left padding also gives the first tile.
std::optional<int> tileIndexAt(double x, int count, double width = defaultWidth);
} // namespace DropTileLayout
