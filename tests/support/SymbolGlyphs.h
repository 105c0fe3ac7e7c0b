#pragma once

#include "Symbols.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>

// Whether a symbol name the views use draws as one real glyph of the icon
// font (a ligature missing from Debian's font version would draw as text).
inline bool symbolRendersAsOneGlyph(const QString &symbol)
{
    static const bool loaded = QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0;
    if (!loaded || !Symbols::has(symbol))
        return false;
    QFont font(Symbols::fontFamily());
    font.setPixelSize(16);
    QTextLayout layout(Symbols::glyph(symbol), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0))
            return false; // .notdef
        glyphs += run.glyphIndexes().size();
    }
    return glyphs == 1;
}
