#pragma once

// Thin QML faces of the overlay's C++ arithmetic and registries, and the
// typed services the overlay's views are handed.
#include "BluetoothService.h"
#include "BottomRoundedShape.h"
#include "CalendarService.h"
#include "DragSession.h"
#include "DropActionsService.h"
#include "NotchServices.h"
#include "NotesService.h"
#include "NowPlayingService.h"
#include "OverlayNotice.h"
#include "PomodoroService.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "WeatherService.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class WidgetViewTable;

// The shared services as one typed object, set once on each root view;
// the views hand each widget the ones it declares. Any may be null.
class NotchContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built from the application's services")
    Q_PROPERTY(NowPlayingService *mediaService READ mediaService CONSTANT)
    Q_PROPERTY(SystemMonitorService *systemMonitor READ systemMonitor CONSTANT)
    Q_PROPERTY(WeatherService *weatherService READ weatherService CONSTANT)
    Q_PROPERTY(CalendarService *calendarService READ calendarService CONSTANT)
    Q_PROPERTY(TodoService *todoService READ todoService CONSTANT)
    Q_PROPERTY(NotesService *notesService READ notesService CONSTANT)
    Q_PROPERTY(PomodoroService *pomodoroService READ pomodoroService CONSTANT)
    Q_PROPERTY(BluetoothService *bluetoothService READ bluetoothService CONSTANT)
    Q_PROPERTY(DropActionsService *dropService READ dropService CONSTANT)
    // The drag the windows share.
    Q_PROPERTY(DragSession *dragSession READ dragSession CONSTANT)
public:
    explicit NotchContext(const NotchServices &services, QObject *parent = nullptr);

    NowPlayingService *mediaService() const { return m_services.mediaService; }
    SystemMonitorService *systemMonitor() const { return m_services.systemMonitor; }
    WeatherService *weatherService() const { return m_services.weatherService; }
    CalendarService *calendarService() const { return m_services.calendarService; }
    TodoService *todoService() const { return m_services.todoService; }
    NotesService *notesService() const { return m_services.notesService; }
    PomodoroService *pomodoroService() const { return m_services.pomodoroService; }
    BluetoothService *bluetoothService() const { return m_services.bluetoothService; }
    DropActionsService *dropService() const { return m_services.dropService; }
    DragSession *dragSession() const { return m_services.dragSession; }

private:
    const NotchServices m_services;
};

// The drag the windows share, typed in QML.
struct DragSessionForeign {
    Q_GADGET
    QML_FOREIGN(DragSession)
    QML_NAMED_ELEMENT(DragSession)
    QML_UNCREATABLE("Owned beside the windows")
};

// One window's notice, typed in QML.
struct OverlayNoticeForeign {
    Q_GADGET
    QML_FOREIGN(OverlayNotice)
    QML_NAMED_ELEMENT(OverlayNotice)
    QML_UNCREATABLE("Owned by its window")
};

class ZoneLayoutQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZoneLayout)
    QML_SINGLETON
public:
    using QObject::QObject;
    // Five zone widths for a row `width` wide and five weights.
    Q_INVOKABLE QList<qreal> widths(qreal width, const QList<qreal> &weights) const;
};

class OverlayFacesQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(OverlayFaces)
    QML_SINGLETON
    // The expanded panel's final size below the top band, which its zones are
    // laid out at while the window grows towards it.
    Q_PROPERTY(qreal expandedWidth READ expandedWidth CONSTANT)
    Q_PROPERTY(qreal expandedContentHeight READ expandedContentHeight CONSTANT)
public:
    using QObject::QObject;
    qreal expandedWidth() const;
    qreal expandedContentHeight() const;
    // "dropRow", "expanded" or "collapsed".
    Q_INVOKABLE QString faceFor(bool isDragging, bool isExpanded) const;
};

class WidgetViewsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WidgetViews)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The table of the engine's owner; until it is set every view is empty.
    void setTable(const WidgetViewTable *table) { m_table = table; }
    // Empty for a kind without a registered view.
    Q_INVOKABLE QUrl urlFor(const QString &kindRaw) const;
    Q_INVOKABLE QUrl dropRowUrl() const;
    Q_INVOKABLE QUrl collapsedStripUrl() const;

private:
    const WidgetViewTable *m_table = nullptr;
};

// The notch's outline, from the widgets' module, under the same name here.
struct BottomRoundedShapeForeign {
    Q_GADGET
    QML_FOREIGN(BottomRoundedShapeItem)
    QML_NAMED_ELEMENT(BottomRoundedShape)
};

// Shows the component at `source`, handing it those of `properties` it
// declares (required ones included) when it is created; the view fills
// this item. Views registered by other subsystems load through it, so each
// may declare only what it reads.
class ViewLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariantMap properties READ properties WRITE setProperties NOTIFY propertiesChanged)
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)
public:
    explicit ViewLoader(QQuickItem *parent = nullptr);
    ~ViewLoader() override;
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap &properties);
    QQuickItem *item() const { return m_item; }

Q_SIGNALS:
    void sourceChanged();
    void propertiesChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void load();
    QUrl m_source;
    QVariantMap m_properties;
    QQuickItem *m_item = nullptr;
};
