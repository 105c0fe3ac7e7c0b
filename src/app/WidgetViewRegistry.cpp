#include "WidgetViewRegistry.h"

#include <QHash>

namespace {
struct Views {
    QHash<int, QUrl> kinds;
    QUrl dropRow;
    QUrl collapsedStrip;
    QUrl noticeLayer;
};
Views &views()
{
    static Views v;
    return v;
}
} // namespace

namespace WidgetViewRegistry {

void registerView(NotchWidgetType kind, const QUrl &component)
{
    if (kind == NotchWidgetType::None)
        return; // always an empty area
    views().kinds.insert(int(kind), component);
}

QUrl view(NotchWidgetType kind)
{
    return views().kinds.value(int(kind));
}

void registerDropRow(const QUrl &component)
{
    views().dropRow = component;
}

QUrl dropRow()
{
    return views().dropRow;
}

void registerCollapsedStrip(const QUrl &component)
{
    views().collapsedStrip = component;
}

QUrl collapsedStrip()
{
    return views().collapsedStrip;
}

void registerNoticeLayer(const QUrl &component)
{
    views().noticeLayer = component;
}

QUrl noticeLayer()
{
    return views().noticeLayer;
}

} // namespace WidgetViewRegistry
