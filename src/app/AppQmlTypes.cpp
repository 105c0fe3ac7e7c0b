/*
 * Gives the overlay's QML access to layout arithmetic, the choice of face and the table of views,
 * and supplies two visual items. The outline item stores its radius and colour, and a change to
 * either or to its size schedules updatePaintNode(), which reuses or rebuilds its scene graph
 * nodes. The loader holds its source and properties until QML has finished setting it up, then
 * creates the view and keeps it at its own size. Later source changes load at once, with whatever
 * properties are stored by then.
 */
#include "AppQmlTypes.h"

#include "BottomRoundedPath.h"
#include "NotchWidgetType.h"
#include "OverlayFaces.h"
#include "OverlayGeometry.h"
#include "WidgetViewTable.h"
#include "ZoneLayout.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>

// Copies the struct of pointers, so later changes to the caller's struct do not show here, as the
// CONSTANT properties require. The services themselves stay owned elsewhere.
NotchContext::NotchContext(const NotchServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

// Missing weights count as 1 and those past the fifth are ignored: {2, 3} is laid out as {2, 3, 1,
// 1, 1}.
QList<qreal> ZoneLayoutQml::widths(qreal width, const QList<qreal> &weights) const
{
    ZoneLayout::Weights w{1, 1, 1, 1, 1};
    for (int i = 0; i < 5 && i < weights.size(); ++i)
        w[i] = weights[i];
    const ZoneLayout::Weights out = ZoneLayout::widths(width, w);
    return QList<qreal>(out.begin(), out.end());
}

qreal OverlayFacesQml::expandedWidth() const
{
    return OverlayGeometry::expandedWidth;
}

qreal OverlayFacesQml::expandedContentHeight() const
{
    return OverlayGeometry::expandedContentHeight;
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

// An unknown name and an unset table both give an empty URL, which ViewLoader::load() takes as
// nothing to create.
QUrl WidgetViewsQml::urlFor(const QString &kindRaw) const
{
    const std::optional<NotchWidgetType> kind = NotchWidgetTypes::fromRawValue(kindRaw);
    return kind && m_table ? m_table->view(*kind) : QUrl();
}

QUrl WidgetViewsQml::dropRowUrl() const
{
    return m_table ? m_table->dropRow() : QUrl();
}

QUrl WidgetViewsQml::collapsedStripUrl() const
{
    return m_table ? m_table->collapsedStrip() : QUrl();
}

BottomRoundedShapeItem::BottomRoundedShapeItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode() for the item.
    setFlag(ItemHasContents);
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

void BottomRoundedShapeItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no new nodes, since the item's transform carries them along.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

namespace {
// What the node's children were built for; the corner textures stay while
// only the size changes.
class OutlineNode : public QSGNode
{
public:
    bool pieces = false;
    qreal radius = 0;
    QColor color;
    // Compared only when the whole path was painted; with pieces it stays at the size of the first
    // build.
    QSizeF size;
};

QSGImageNode *imageNode(QQuickWindow *window, const QImage &image, QSGTexture::Filtering filtering)
{
    QSGImageNode *node = window->createImageNode();
    node->setTexture(window->createTextureFromImage(image));
    // The texture is freed along with its node, so deleting an OutlineNode releases its children
    // and their textures too.
    node->setOwnsTexture(true);
    node->setFiltering(filtering);
    return node;
}

// One pixel of the colour, stretched: drawn as a plain fill. Not a rectangle
// node, which the software renderer takes as opaque and then covers the
// corners with when it draws into a layer (grabToImage).
QSGImageNode *fillNode(QQuickWindow *window, const QColor &color)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(color);
    return imageNode(window, pixel, QSGTexture::Nearest);
}
} // namespace

// Rebuilds the nodes when the radius, colour or way of drawing changes, or when a wholly painted
// path changes size. Otherwise it keeps them: while pieces fit, growing from 200 × 36 to 800 × 110
// only sets four rectangles.
QSGNode *BottomRoundedShapeItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<OutlineNode *>(oldNode);
    const QSizeF s = size();
    if (s.isEmpty() || m_color.alpha() == 0) {
        // Returning null does not free the old node, so it is deleted here.
        delete node;
        return nullptr;
    }
    const std::optional<BottomRoundedPieces> pieces = bottomRoundedPieces(s, m_radius);
    if (node
        && (node->pieces != pieces.has_value() || node->radius != m_radius || node->color != m_color
            || (!pieces && node->size != s))) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new OutlineNode;
        node->pieces = pieces.has_value();
        node->radius = m_radius;
        node->color = m_color;
        node->size = s;
        if (pieces) {
            const int r = int(m_radius);
            // The order of these four children is fixed: body, bottom, left corner, right corner.
            // The rectangles below are assigned by the same indices.
            node->appendChildNode(fillNode(window(), m_color));
            node->appendChildNode(fillNode(window(), m_color));
            node->appendChildNode(imageNode(window(), bottomRoundedCorner(r, m_color, false), QSGTexture::Linear));
            node->appendChildNode(imageNode(window(), bottomRoundedCorner(r, m_color, true), QSGTexture::Linear));
        } else {
            // Sizes the pieces cannot cut: the whole path, painted once per size.
            QImage image(s.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            // A new image holds undefined pixels, and the path leaves the outer corners unpainted,
            // so it must be cleared first.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(bottomRoundedPath(QRectF(QPointF(0, 0), s), m_radius), m_color);
            painter.end();
            QSGImageNode *whole = imageNode(window(), image, QSGTexture::Linear);
            whole->setRect(QRectF(QPointF(0, 0), s));
            node->appendChildNode(whole);
        }
    }
    if (pieces) {
        static_cast<QSGImageNode *>(node->childAtIndex(0))->setRect(pieces->body);
        static_cast<QSGImageNode *>(node->childAtIndex(1))->setRect(pieces->bottom);
        static_cast<QSGImageNode *>(node->childAtIndex(2))->setRect(pieces->leftCorner);
        static_cast<QSGImageNode *>(node->childAtIndex(3))->setRect(pieces->rightCorner);
    }
    return node;
}

ViewLoader::ViewLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
}

ViewLoader::~ViewLoader()
{
    delete m_item;
}

// Before completion the URL is only stored, so the order in which QML assigns `source` and
// `properties` does not matter.
void ViewLoader::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (isComponentComplete())
        load();
}

// Does not touch a view already shown; the values are used by the next load(). To change both
// later, set the properties before the source.
void ViewLoader::setProperties(const QVariantMap &properties)
{
    m_properties = properties;
    Q_EMIT propertiesChanged();
}

void ViewLoader::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void ViewLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item)
        m_item->setSize(newGeometry.size());
}

// Removes the old view first, so `item` is null if the source is empty or the new view fails.
void ViewLoader::load()
{
    if (m_item) {
        delete m_item;
        m_item = nullptr;
        Q_EMIT itemChanged();
    }
    QQmlEngine *engine = qmlEngine(this);
    if (m_source.isEmpty() || !engine)
        return;
    QQmlComponent component(engine, m_source, QQmlComponent::PreferSynchronous);
    // The component is local and nobody waits for it, so one still loading counts as failed too.
    if (!component.isReady()) {
        qWarning().noquote() << "view" << m_source.toString() << "failed to load:" << component.errorString();
        return;
    }
    QQmlContext *context = qmlContext(this);
    QObject *object = component.beginCreate(context ? context : engine->rootContext());
    if (!object)
        return;
    QVariantMap declared;
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it) {
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            declared.insert(it.key(), it.value());
    }
    // Initial values, required ones included, must be set between beginCreate() and
    // completeCreate().
    component.setInitialProperties(object, declared);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        // Parent and size are set before completion, so the view's bindings and completion
        // handlers already see them.
        item->setParent(this);
        item->setParentItem(this);
        item->setSize(size());
    }
    // Creation must be completed even for an object that is not an item, before it is deleted
    // below.
    component.completeCreate();
    if (!item) {
        delete object;
        return;
    }
    m_item = item;
    Q_EMIT itemChanged();
}
