#include "PreferencesWindow.h"

#include "FreeHeap.h"
#include "Log.h"

#include <QCloseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

PreferencesWindow::PreferencesWindow(NotchManager *manager, PreferencesContext::Platform platform, QWidget *parent)
    : QWidget(parent)
    , m_context(new PreferencesContext(manager, std::move(platform), this))
{
    // Titled, closable and resizable, without a minimise button. Closing
    // only hides it: the next opening shows the same window, where it was.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Brimlet Preferences"));
    // The content asks for at least 720 × 620 and ideally 820 × 740.
    setMinimumSize(720, 620);
    resize(820, 740);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    createView();
}

void PreferencesWindow::createView()
{
    m_quick = new QQuickWidget(this);
    layout()->addWidget(m_quick);
    m_quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_quick->engine()->addImportPath(QStringLiteral("qrc:/"));
    auto *component = new QQmlComponent(m_quick->engine(),
                                        QUrl(QStringLiteral("qrc:/Brimlet/Preferences/PreferencesView.qml")), m_quick);
    // Creating from a component that is not ready crashes in Qt 6.4.
    QObject *root = component->isReady()
        ? component->createWithInitialProperties(
            {{QStringLiteral("context"), QVariant::fromValue(m_context)}, {QStringLiteral("selection"), m_selection}})
        : nullptr;
    if (!root) {
        qCWarning(lcAppDelegate) << "Preferences view failed to load:" << component->errorString();
        return;
    }
    m_quick->setContent(component->url(), component, root);
}

void PreferencesWindow::releaseView()
{
    if (!m_quick)
        return;
    if (QQuickItem *root = m_quick->rootObject())
        m_selection = root->property("selection").toString();
    // Later: the close may come from inside the view's own event handling.
    QQuickWidget *quick = std::exchange(m_quick, nullptr);
    quick->hide();
    quick->deleteLater();
    m_released = quick;
    connect(quick, &QObject::destroyed, this, [this] {
        // The hidden window's native surface and backing store (some 2 MiB
        // at 820 x 740) go too; showing makes them again, where they were.
        if (!isVisible())
            destroy();
        releaseFreeHeap();
    });
}

PreferencesWindow::~PreferencesWindow()
{
    // The view goes first: its panes read the context until the end.
    delete m_quick;
    if (m_released) {
        disconnect(m_released, nullptr, this, nullptr);
        delete m_released;
    }
}

void PreferencesWindow::showEvent(QShowEvent *event)
{
    if (!m_quick)
        createView();
    QWidget::showEvent(event);
    // Spontaneous events are the window system's own re-exposures.
    if (!event->spontaneous())
        Q_EMIT m_context->shown();
}

void PreferencesWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A resident panel should not keep a second QML engine and every pane's
    // objects for a window that is seldom open.
    if (event->isAccepted())
        releaseView();
}
