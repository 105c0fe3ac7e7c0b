#pragma once

#include "DesktopInput.h"
#include "NotchWindowControllerFactory.h"

#include <QPoint>

#include <functional>
#include <memory>

class PointerLocator;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

// Builds the real overlay windows: one QML engine, one global input hub and
// one drag watcher for all of them. The windows keep the engine alive, so
// the factory may go before the controllers it created.
class QuickNotchWindowControllerFactory final : public NotchWindowControllerFactory
{
public:
    // `popUpMenu` gets the global position of a right-click on an overlay.
    explicit QuickNotchWindowControllerFactory(std::function<void(const QPoint &)> popUpMenu = {});
    ~QuickNotchWindowControllerFactory() override;

    std::unique_ptr<OverlayController> create(QScreen *screen, const NotchWindowConfig &config,
                                              const NotchServices &services) override;

    QQmlEngine *engine() const { return m_engine.get(); }
    GlobalInputHub *inputHub() const { return m_input.inputHub.get(); }
    DragWatcher *dragWatcher() const { return m_input.dragWatcher.get(); }

private:
    void createNoticeLayer(QQuickItem *parent, QObject *notice, QObject *state, QObject *dragSession,
                           double expandedTopPadding);

    std::function<void(const QPoint &)> m_popUpMenu;
    DesktopInput m_input;
    std::shared_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_rootComponent;
    std::unique_ptr<QQmlComponent> m_noticeComponent;
    std::shared_ptr<PointerLocator> m_pointer;
};
