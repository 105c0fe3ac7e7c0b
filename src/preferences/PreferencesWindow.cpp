/*
 * Hosts a QML view in a widget window and hands it the context and the starting section as initial
 * properties. The context is made first because its section titles decide whether the requested
 * section is accepted. Once loaded, the view's root object holds the current section. Showing the
 * window tells the panes to read the system again, and an accepted close is passed on as a signal.
 */
#include "PreferencesWindow.h"

#include "Log.h"

#include <QCloseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

PreferencesWindow::PreferencesWindow(NotchManager *manager, PreferencesContext::Platform platform,
                                     const QString &selection, QWidget *parent)
    : QWidget(parent)
    , m_context(new PreferencesContext(manager, std::move(platform), this))
    , m_selection(m_context->sectionTitles().contains(selection) ? selection : QStringLiteral("General"))
{
    // Titled, closable and resizable, without a minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Brimlet Preferences"));
    // The content asks for at least 720 × 620 and ideally 820 × 740.
    setMinimumSize(720, 620);
    resize(820, 740);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_quick = new QQuickWidget(this);
    layout->addWidget(m_quick);
    m_quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_quick->engine()->addImportPath(QStringLiteral("qrc:/"));
    auto *component = new QQmlComponent(m_quick->engine(),
                                        QUrl(QStringLiteral("qrc:/Brimlet/Preferences/PreferencesView.qml")), m_quick);
    // Creating from a component that is not ready crashes in Qt 6.4.
    QObject *root = component->isReady()
        ? component->createWithInitialProperties(
            {{QStringLiteral("context"), QVariant::fromValue(m_context)}, {QStringLiteral("selection"), m_selection}})
        : nullptr;
    // The window still opens with an empty view, and selection() falls back to the section chosen
    // at construction.
    if (!root) {
        qCWarning(lcAppDelegate) << "Preferences view failed to load:" << component->errorString();
        return;
    }
    m_quick->setContent(component->url(), component, root);
}

// The context was the first child added, so leaving both to the base destructor would delete it
// before the view.
PreferencesWindow::~PreferencesWindow()
{
    // The view goes first: its panes read the context until the end.
    delete m_quick;
}

QString PreferencesWindow::selection() const
{
    // Read from the root each time, because m_selection is not updated after construction.
    const QQuickItem *root = m_quick ? m_quick->rootObject() : nullptr;
    return root ? root->property("selection").toString() : m_selection;
}

void PreferencesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events are the window system's own re-exposures.
    if (!event->spontaneous())
        Q_EMIT m_context->shown();
}

void PreferencesWindow::closeEvent(QCloseEvent *event)
{
    // The base handler runs first, so a close that ends up refused emits nothing.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
