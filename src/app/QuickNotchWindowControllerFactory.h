#pragma once

#include "NotchWindowControllerFactory.h"

#include <QPoint>

#include <functional>
#include <memory>

class DesktopInput;
class PointerLocator;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class WidgetViewTable;

// Builds the real overlay windows: one QML engine, one global input hub and
// one drag watcher for all of them. The engine, the view table and the input
// belong to the caller and must outlive every controller made here; the
// factory itself may go first.
class QuickNotchWindowControllerFactory final : public NotchWindowControllerFactory
{
public:
    // `popUpMenu` gets the global position of a right-click on an overlay.
    QuickNotchWindowControllerFactory(QQmlEngine &engine, const WidgetViewTable &views, DesktopInput &input,
                                      std::function<void(const QPoint &)> popUpMenu = {});
    ~QuickNotchWindowControllerFactory() override;

    std::unique_ptr<OverlayController> create(QScreen *screen, const NotchWindowConfig &config,
                                              const NotchServices &services) override;

private:
    void createNoticeLayer(QQuickItem *parent, QObject *notice, QObject *state, QObject *dragSession,
                           double expandedTopPadding);

    QQmlEngine &m_engine;
    const WidgetViewTable &m_views;
    DesktopInput &m_input;
    std::function<void(const QPoint &)> m_popUpMenu;
    std::unique_ptr<QQmlComponent> m_rootComponent;
    std::unique_ptr<QQmlComponent> m_noticeComponent;
    std::shared_ptr<PointerLocator> m_pointer;
};
