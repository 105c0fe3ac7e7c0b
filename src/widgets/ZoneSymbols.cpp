/*
 * Passes family and glyph lookups on to Symbols, after a function static has registered the font
 * with Qt once per process.
 */
#include "ZoneSymbols.h"

#include "Symbols.h"

#include <QFontDatabase>

ZoneSymbols::ZoneSymbols(QObject *parent)
    : QObject(parent)
{
    static const bool loaded = QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0;
    Q_UNUSED(loaded);
}

QString ZoneSymbols::family() const
{
    return Symbols::fontFamily();
}

QString ZoneSymbols::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}
