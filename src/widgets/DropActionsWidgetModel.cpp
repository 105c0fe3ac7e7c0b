/*
 * Turns the service's enabled action ids into tiles and works out the grid they fill. A new
 * service or a change of its enabled actions runs update(), which rebuilds the whole tile list
 * before it signals; the count text is read from the settings on each call. The grid functions are
 * static and depend on their arguments alone.
 */
#include "DropActionsWidgetModel.h"

#include <algorithm>
#include <cmath>

DropActionsWidgetModel::DropActionsWidgetModel(QObject *parent)
    : QObject(parent)
{
}

void DropActionsWidgetModel::setService(DropActionsService *service)
{
    if (service == m_service)
        return;
    if (m_service)
        disconnect(m_service->settings(), nullptr, this, nullptr);
    m_service = service;
    if (m_service)
        connect(m_service->settings(), &DropActionsSettings::enabledActionsChanged, this,
                &DropActionsWidgetModel::update);
    Q_EMIT serviceChanged();
    update();
}

void DropActionsWidgetModel::update()
{
    QList<ActionTile> tiles;
    for (DropActionID id : actions())
        tiles.append(ActionTile{DropActions::title(id), DropActions::icon(id), DropActions::tint(id)});
    m_tiles.assign(tiles);
    Q_EMIT actionsChanged();
}

QString DropActionsWidgetModel::countText() const
{
    return QString::number(actions().size()) + QStringLiteral(" enabled");
}

int DropActionsWidgetModel::columnsFor(double width, double minimum, double spacing)
{
    // Written as !(x > 0) so that NaN is refused as well.
    if (!(width > 0) || !(minimum > 0) || !std::isfinite(width))
        return 1;
    // n columns of at least `minimum` need n * minimum + (n - 1) * spacing.
    const double n = std::floor((width + spacing) / (minimum + spacing));
    // Width 100, minimum 28 and spacing 6 give 106 / 34 = 3.1, so 3 columns, each (100 - 12) / 3 =
    // 29.3 wide. The upper bound keeps the conversion to int in range.
    return int(std::clamp(n, 1.0, 1000.0));
}

double DropActionsWidgetModel::columnWidthFor(double width, double minimum, double spacing)
{
    const int n = columnsFor(width, minimum, spacing);
    return std::max(0.0, (width - spacing * (n - 1)) / n);
}

int DropActionsWidgetModel::rowsFor(double height, double rowHeight, double spacing)
{
    if (!(height > 0) || !(rowHeight > 0) || !std::isfinite(height))
        return 0;
    const double n = std::floor((height + spacing) / (rowHeight + spacing));
    return int(std::clamp(n, 0.0, 1000.0));
}

int DropActionsWidgetModel::shownTiles(int count, int capacity)
{
    // 12 tiles in 10 places give 9, and the tenth place stands for the other 3.
    if (count <= capacity)
        return std::max(0, count);
    return std::max(0, capacity - 1);
}
