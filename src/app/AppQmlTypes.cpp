#include "AppQmlTypes.h"

#include "BottomRoundedPath.h"
#include "DropRowGeometry.h"
#include "NotchWidgetType.h"
#include "OverlayFaces.h"
#include "WidgetViewRegistry.h"
#include "ZoneLayout.h"

#include <QPainter>

QList<qreal> ZoneLayoutQml::widths(qreal width, const QList<qreal> &weights) const
{
    ZoneLayout::Weights w{1, 1, 1, 1, 1};
    for (int i = 0; i < 5 && i < weights.size(); ++i)
        w[i] = weights[i];
    const ZoneLayout::Weights out = ZoneLayout::widths(width, w);
    return QList<qreal>(out.begin(), out.end());
}

qreal DropRowLayoutQml::rowInset() const
{
    return DropRowGeometry::rowInset;
}

qreal DropRowLayoutQml::tileSpacing() const
{
    return DropRowGeometry::tileSpacing;
}

qreal DropRowLayoutQml::tileWidth(int count, qreal width) const
{
    return DropRowGeometry::tileWidth(count, width);
}

qreal DropRowLayoutQml::tileX(int index, int count, qreal width) const
{
    return DropRowGeometry::tileX(index, count, width);
}

int DropRowLayoutQml::tileIndexAt(qreal x, int count, qreal width) const
{
    return DropRowGeometry::tileIndexAt(x, count, width).value_or(-1);
}

QString OverlayFacesQml::faceFor(bool isDragging, bool isExpanded) const
{
    switch (overlayFaceFor(isDragging, isExpanded)) {
    case OverlayFace::DropRow:
        return QStringLiteral("dropRow");
    case OverlayFace::Expanded:
        return QStringLiteral("expanded");
    case OverlayFace::Collapsed:
        break;
    }
    return QStringLiteral("collapsed");
}

QUrl WidgetViewsQml::urlFor(const QString &kindRaw) const
{
    const std::optional<NotchWidgetType> kind = NotchWidgetTypes::fromRawValue(kindRaw);
    return kind ? WidgetViewRegistry::view(*kind) : QUrl();
}

QUrl WidgetViewsQml::dropRowUrl() const
{
    return WidgetViewRegistry::dropRow();
}

QUrl WidgetViewsQml::collapsedStripUrl() const
{
    return WidgetViewRegistry::collapsedStrip();
}

BottomRoundedShapeItem::BottomRoundedShapeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BottomRoundedShapeItem::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void BottomRoundedShapeItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void BottomRoundedShapeItem::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(bottomRoundedPath(boundingRect(), m_radius), m_color);
}
