#include "AppQmlTypes.h"

#include "NotchWidgetType.h"
#include "OverlayFaces.h"
#include "OverlayGeometry.h"
#include "WidgetViewTable.h"
#include "ZoneLayout.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

NotchContext::NotchContext(const NotchServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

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

ViewLoader::ViewLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
}

ViewLoader::~ViewLoader()
{
    delete m_item;
}

void ViewLoader::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (isComponentComplete())
        load();
}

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
    component.setInitialProperties(object, declared);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item) {
        item->setParent(this);
        item->setParentItem(this);
        item->setSize(size());
    }
    component.completeCreate();
    if (!item) {
        delete object;
        return;
    }
    m_item = item;
    Q_EMIT itemChanged();
}
