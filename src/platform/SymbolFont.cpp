/*
 * Registers the symbol font on the first call; later calls reuse that outcome, even a failure.
 */
#include "SymbolFont.h"

#include "Symbols.h"

#include <QFontDatabase>

void SymbolFont::ensureLoaded()
{
    static const bool known =
        QFontDatabase::hasFamily(Symbols::fontFamily()) || QFontDatabase::addApplicationFont(Symbols::fontPath()) >= 0;
    Q_UNUSED(known);
}
