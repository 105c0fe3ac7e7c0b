/*
 * Builds overlay controllers whose windows show QML views from one shared engine. The constructor
 * loads the root view once; create() then fills a Platform with the callbacks and services a
 * controller needs and hands it over. The window itself is made later, when the controller calls
 * createSurface: that wires the window's pointer and drag events back to the controller, creates
 * the root view in it and lays the notice layer on top.
 */
#include "QuickNotchWindowControllerFactory.h"

#include "AppQmlTypes.h"
#include "DesktopInput.h"
#include "DragSession.h"
#include "Log.h"
#include "NotchState.h"
#include "NotchWindow.h"
#include "NotchWindowController.h"
#include "OverlayNotice.h"
#include "OverlaySurface.h"
#include "Scheduler.h"
#include "TrackingView.h"
#include "WidgetViewTable.h"

#include <QCursor>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QtQml/qqml.h>

namespace {
// Holds no state, so one instance serves every controller.
class CursorPointerLocator final : public PointerLocator
{
public:
    QPointF position() const override { return QPointF(QCursor::pos()); }
};

// The keys must match the property names of the root QML view. Widgets and zone widths are both
// ordered from far left to far right, so index 0 is the far left zone, 2 the centre and 4 the far
// right.
QVariantMap rootProperties(NotchState *state, NotchContext *context, const NotchWindowConfig &config)
{
    return {
        {QStringLiteral("notchWidth"), config.notchWidth},
        {QStringLiteral("notchHeight"), config.notchHeight},
        {QStringLiteral("cornerRadius"), config.cornerRadius},
        {QStringLiteral("notchState"), QVariant::fromValue(state)},
        {QStringLiteral("services"), QVariant::fromValue(context)},
        {QStringLiteral("farLeftWidget"), NotchWidgetTypes::rawValue(config.widgets[0])},
        {QStringLiteral("leftWidget"), NotchWidgetTypes::rawValue(config.widgets[1])},
        {QStringLiteral("centerWidget"), NotchWidgetTypes::rawValue(config.widgets[2])},
        {QStringLiteral("rightWidget"), NotchWidgetTypes::rawValue(config.widgets[3])},
        {QStringLiteral("farRightWidget"), NotchWidgetTypes::rawValue(config.widgets[4])},
        {QStringLiteral("farLeftZoneWidth"), config.zoneWidths[0]},
        {QStringLiteral("leftZoneWidth"), config.zoneWidths[1]},
        {QStringLiteral("centerZoneWidth"), config.zoneWidths[2]},
        {QStringLiteral("rightZoneWidth"), config.zoneWidths[3]},
        {QStringLiteral("farRightZoneWidth"), config.zoneWidths[4]},
        {QStringLiteral("expandedTopPadding"), config.expandedTopPadding},
    };
}
} // namespace

QuickNotchWindowControllerFactory::QuickNotchWindowControllerFactory(QQmlEngine &engine, const WidgetViewTable &views,
                                                                     DesktopInput &input,
                                                                     std::function<void(const QPoint &)> popUpMenu)
    : m_engine(engine)
    , m_views(views)
    , m_input(input)
    , m_popUpMenu(std::move(popUpMenu))
    , m_pointer(std::make_shared<CursorPointerLocator>())
{
    // The module's qmldir lives at qrc:/Brimlet/App.
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // Loaded synchronously from the resources, so the component's state is settled when the lines
    // below look at it.
    m_rootComponent =
        std::make_unique<QQmlComponent>(&m_engine, QUrl(QStringLiteral("qrc:/Brimlet/App/NotchContainerView.qml")),
                                        QQmlComponent::PreferSynchronous);
    if (m_rootComponent->isError())
        qCWarning(lcWindowController).noquote() << "overlay view failed to load:" << m_rootComponent->errorString();
    // Loading the root view imported the module, so its singleton type is
    // known now; the zones ask it for their views.
    if (auto *table = m_engine.singletonInstance<WidgetViewsQml *>(qmlTypeId("Brimlet.App", 1, 0, "WidgetViews")))
        table->setTable(&m_views);
}

// Defined here because the header only declares QQmlComponent, and the unique_ptr members need the
// complete type to delete it.
QuickNotchWindowControllerFactory::~QuickNotchWindowControllerFactory() = default;

// Puts the notice view into an overlay window. The component is compiled for the first window that
// needs it and reused for the later ones; each window gets its own object from it.
void QuickNotchWindowControllerFactory::createNoticeLayer(QQuickItem *parent, QObject *notice, QObject *state,
                                                          QObject *dragSession, double expandedTopPadding)
{
    const QUrl url = m_views.noticeLayer();
    // No notice view is registered: the overlay works without one.
    if (url.isEmpty())
        return;
    if (!m_noticeComponent)
        m_noticeComponent = std::make_unique<QQmlComponent>(&m_engine, url, QQmlComponent::PreferSynchronous);
    if (!m_noticeComponent->isReady()) {
        qCWarning(lcWindowController).noquote() << "notice view failed to load:" << m_noticeComponent->errorString();
        return;
    }
    // Creation in two steps: the properties, parent and size are set on the unfinished object, so
    // its bindings and completion handlers already find them in place.
    QObject *object = m_noticeComponent->beginCreate(m_engine.rootContext());
    m_noticeComponent->setInitialProperties(object,
                                            {{QStringLiteral("notice"), QVariant::fromValue(notice)},
                                             {QStringLiteral("notchState"), QVariant::fromValue(state)},
                                             {QStringLiteral("dragSession"), QVariant::fromValue(dragSession)},
                                             {QStringLiteral("expandedTopPadding"), expandedTopPadding}});
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        // The QObject parent owns the item and deletes it with the window's view; the parent item
        // is what makes it appear. Both are needed.
        item->setParent(parent);
        item->setParentItem(parent);
        // Above the root view, which keeps the default z of 0.
        item->setZ(1);
        item->setSize(parent->size());
    }
    m_noticeComponent->completeCreate();
}

std::unique_ptr<OverlayController> QuickNotchWindowControllerFactory::create(QScreen *screenPtr,
                                                                             const NotchWindowConfig &config,
                                                                             const NotchServices &services)
{
    // The screen can be unplugged while the controller lives. The guarded pointer then turns null,
    // and the callbacks below check it before use.
    const QPointer<QScreen> screen(screenPtr);
    // Asked once per controller, so its windows keep this answer even if a compositor starts or
    // stops later.
    const bool shape = !desktopHasCompositor();

    NotchWindowController::Platform p;
    p.screenGeometry = [screen]() -> std::optional<QRectF> {
        if (!screen)
            return std::nullopt;
        return QRectF(screen->geometry());
    };
    p.screenName = screen ? screen->name() : QString();
    // Each controller gets a scheduler of its own, so its pending tasks end with it. The pointer
    // locator, the input hub and the drag watcher are shared by all controllers.
    p.scheduler = std::make_unique<TimerScheduler>();
    p.pointer = m_pointer;
    p.inputHub = &m_input.inputHub();
    p.dragWatcher = &m_input.dragWatcher();
    // Stored in the controller and run later, so the screen, config and services are captured as
    // copies and not as references to the arguments of create().
    p.createSurface = [this, screen, config, services, shape](NotchWindowController *controller,
                                                              const QRectF &frame) -> std::unique_ptr<OverlaySurface> {
        auto window = std::make_unique<NotchWindow>(frame, shape, config.cornerRadius);
        if (screen)
            window->setScreen(screen);
        window->setRightClickHandler(m_popUpMenu);

        TrackingView *view = window->trackingView();
        // The view's callbacks hold only this guarded pointer. An event that arrives after the
        // controller is gone does nothing, and a drop then counts as not performed.
        const QPointer<NotchWindowController> weak(controller);
        view->onMouseEntered = [weak] {
            if (weak)
                weak->mouseEntered();
        };
        view->onMouseExited = [weak] {
            if (weak)
                weak->mouseExited();
        };
        view->onDragEntered = [weak](const QList<QUrl> &files) {
            if (weak)
                weak->dragEntered(files);
        };
        view->onDragUpdated = [weak](const QPointF &point) {
            if (weak)
                weak->dragUpdated(point);
        };
        view->onDragExited = [weak] {
            if (weak)
                weak->dragExited();
        };
        view->onDragPerformed = [weak](const QList<QUrl> &files, const QPointF &point) {
            return weak && weak->dragPerformed(files, point);
        };
        view->draggedFilesProvider = [weak] { return weak ? weak->draggedFilesProvider() : QList<QUrl>(); };

        // The outline follows the face: 12 for the panel and the drop row,
        // the corner radius for the strip.
        NotchWindow *w = window.get();
        NotchState *state = controller->notchState();
        DragSession *session = services.dragSession;
        const double cornerRadius = config.cornerRadius;
        // Expanded or with a drag under way the radius is 12, otherwise the configured one. It
        // runs only on changes; until the first one the window has the corner radius given to its
        // constructor. The drag session may be null.
        auto updateOutline = [w, state, session, cornerRadius] {
            w->setOutlineRadius(state->isExpanded() || (session && session->isDragging()) ? 12 : cornerRadius);
        };
        // The window is the receiver, so the connection ends with it and the raw pointer `w` is
        // never used after that.
        QObject::connect(state, &NotchState::isExpandedChanged, w, updateOutline);
        if (session)
            QObject::connect(session, &DragSession::isDraggingChanged, w, updateOutline);

        // If the root view did not load, the window is still returned, only without that content;
        // the constructor has logged the error.
        if (m_rootComponent->isReady()) {
            QObject *object = m_rootComponent->beginCreate(m_engine.rootContext());
            // Made before the properties are set, since the view receives it as `services`.
            auto *context = new NotchContext(services);
            m_rootComponent->setInitialProperties(object, rootProperties(state, context, config));
            if (auto *item = qobject_cast<QQuickItem *>(object)) {
                item->setParent(view);
                item->setParentItem(view);
                item->setSize(view->size());
            }
            // A later child than the view it serves, so it goes after it.
            context->setParent(view);
            // Bindings and completion handlers run here, so the item already has its parent, its
            // size and its properties.
            m_rootComponent->completeCreate();
            if (m_rootComponent->isError())
                qCWarning(lcWindowController).noquote() << "overlay view:" << m_rootComponent->errorString();
        }
        createNoticeLayer(view, controller->notice(), state, session, config.expandedTopPadding);
        return window;
    };

    auto controller = std::make_unique<NotchWindowController>(config, services, std::move(p));
    // A change of resolution or position takes the same path as a change in the set of screens.
    // The controller is the receiver, so the connection ends with it.
    if (screen)
        QObject::connect(screen, &QScreen::geometryChanged, controller.get(), &NotchWindowController::screensChanged);
    return controller;
}
