#pragma once

#include <array>

// How the expanded panel shares its width among the five zones.
namespace ZoneLayout {
inline constexpr double minimumWeight = 0.3;
inline constexpr double dividerWidth = 1;
inline constexpr double sideInset = 14;

using Weights = std::array<double, 5>;

// Each weight raised to the minimum; NaN and infinities count as the minimum,
// so one bad stored value cannot turn the whole row into NaN.
Weights effectiveWeights(const Weights &weights);
// Zone widths for a row `width` points wide, after the four dividers and the
// two side insets.
Weights widths(double width, const Weights &weights);
} // namespace ZoneLayout
