/*
 * Splits a row's width among five zones in proportion to their weights, after cleaning the
 * weights.
 */
#include "ZoneLayout.h"

#include <cmath>

namespace ZoneLayout {

Weights effectiveWeights(const Weights &weights)
{
    Weights out{};
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i];
        out[i] = std::isfinite(w) && w > minimumWeight ? w : minimumWeight;
    }
    return out;
}

Weights widths(double width, const Weights &weights)
{
    const Weights w = effectiveWeights(weights);
    double sum = 0;
    for (double v : w)
        sum += v;
    // With width 532, 532 - 4 - 28 leaves 500, so five equal weights give 100 each.
    const double available = width - 4 * dividerWidth - 2 * sideInset;
    Weights out{};
    for (std::size_t i = 0; i < w.size(); ++i)
        out[i] = available * (w[i] / sum);
    return out;
}

} // namespace ZoneLayout
