#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The notch's outline (the overlay's, the collapsed strip's) filled with one
// colour, drawn as scene-graph pieces so that a size change moves rectangles
// instead of painting it again.
class BottomRoundedShapeItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BottomRoundedShape)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit BottomRoundedShapeItem(QQuickItem *parent = nullptr);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

Q_SIGNALS:
    void radiusChanged();
    void colorChanged();

private:
    qreal m_radius = 0;
    QColor m_color = Qt::black;
};
