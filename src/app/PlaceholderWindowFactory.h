#pragma once

#include "NotchWindowControllerFactory.h"

#include <QPoint>

#include <functional>

// Until the real overlay is in: a plain black shape at the collapsed
// rectangle of each screen, which pops up the status menu on a right-click.
class PlaceholderWindowFactory final : public NotchWindowControllerFactory
{
public:
    explicit PlaceholderWindowFactory(std::function<void(const QPoint &)> popUpMenu = {});

    std::unique_ptr<OverlayController> create(QScreen *screen, const NotchWindowConfig &config,
                                              const NotchServices &services) override;

private:
    std::function<void(const QPoint &)> m_popUpMenu;
};
