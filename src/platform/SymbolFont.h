#pragma once

// Brimlet's symbol font, made known to Qt once per process and only where
// the system's font configuration does not already list it: each font
// added makes Qt Quick lay out every text on screen again.
namespace SymbolFont {
void ensureLoaded();
} // namespace SymbolFont
