#pragma once

#include <QList>

#include <optional>

// Where the drop row's tiles sit: n tiles of equal width across the window,
// 10 points in from each side and 6 points apart. The hit test reads the
// same numbers, so the tile that lights up is the one that runs.
namespace DropRow {

inline constexpr double kInset = 10.0;
inline constexpr double kGap = 6.0;

struct Tile {
    double x = 0;
    double width = 0;
    bool operator==(const Tile &) const = default;
};

// The tiles of `count` actions in a window `width` points wide.
QList<Tile> tiles(int count, double width);

// The index of the tile at `x` (window coordinates), if any: a point in the
// gap after a tile belongs to that tile.
std::optional<int> hitTest(double x, int count, double width);

} // namespace DropRow
