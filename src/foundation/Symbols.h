#pragma once

#include <QString>

// Symbol names used across the views, drawn with the Material Icons font
// (Debian's fonts-material-design-icons-iconfont) through its ligatures:
// the returned text, set in that font, renders as one glyph.
namespace Symbols {
// Family name to load the glyphs with.
QString fontFamily();
// Font file shipped by the Debian package.
QString fontPath();
// Ligature for a symbol name; a neutral dot for names without one.
QString glyph(const QString &symbolName);
// Whether `symbolName` has its own glyph.
bool has(const QString &symbolName);
} // namespace Symbols
