/*
 * Gives QML the texts, glyphs, colours and tile positions of the drop row. Actions arrive as raw
 * strings and are turned into ids first; an unknown string gets a neutral answer instead of an
 * error.
 */
#include "DropActionsQml.h"

#include "DropActionID.h"
#include "DropRowGeometry.h"
#include "SymbolFont.h"
#include "Symbols.h"

DropActionsUi::DropActionsUi(QObject *parent)
    : QObject(parent)
{
    SymbolFont::ensureLoaded();
}

DropActionsUi *DropActionsUi::create(QQmlEngine *, QJSEngine *)
{
    // Made without a parent, since the QML engine owns the singleton it gets from here.
    return new DropActionsUi;
}

QString DropActionsUi::iconFontFamily() const
{
    return Symbols::fontFamily();
}

QString DropActionsUi::title(const QString &raw) const
{
    const auto id = DropActions::fromRawValue(raw);
    return id ? DropActions::title(*id) : QString();
}

QString DropActionsUi::glyph(const QString &raw) const
{
    const auto id = DropActions::fromRawValue(raw);
    return Symbols::glyph(id ? DropActions::icon(*id) : QString());
}

QColor DropActionsUi::tint(const QString &raw) const
{
    const auto id = DropActions::fromRawValue(raw);
    return id ? DropActions::tint(*id) : QColor(Qt::white);
}

double DropActionsUi::tileX(int index, int count, double width) const
{
    // The whole row is laid out on each call and one tile picked from it.
    return DropRow::tiles(count, width).value(index).x;
}

double DropActionsUi::tileWidth(int count, double width) const
{
    // The first tile's width stands for the row.
    return DropRow::tiles(count, width).value(0).width;
}

QString DropActionsUi::caption(const QString &lastStatus, int fileCount) const
{
    if (!lastStatus.isEmpty())
        return lastStatus;
    // For three files this reads "Drop 3 file(s) on an action".
    return QStringLiteral("Drop ") + QString::number(fileCount) + QStringLiteral(" file(s) on an action");
}
