/*
 * Builds a black, frameless window at the top centre of a screen and wraps it in a controller that
 * owns it. A right-click runs the menu callback handed down from the factory.
 */
#include "PlaceholderWindowFactory.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <cmath>

namespace {
class PlaceholderWindow final : public QRasterWindow
{
public:
    explicit PlaceholderWindow(std::function<void(const QPoint &)> popUpMenu)
        : m_popUpMenu(std::move(popUpMenu))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), Qt::black);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // An empty callback is allowed and must be tested, since calling an empty std::function
        // throws.
        if (event->button() == Qt::RightButton && m_popUpMenu)
            m_popUpMenu(event->globalPosition().toPoint());
    }

private:
    std::function<void(const QPoint &)> m_popUpMenu;
};

class PlaceholderController final : public OverlayController
{
public:
    PlaceholderController(QScreen *screen, const NotchWindowConfig &config,
                          const std::function<void(const QPoint &)> &popUpMenu)
        : m_window(popUpMenu)
    {
        m_window.setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool
                          | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        const QRect frame = screen->geometry();
        // Rounded to whole pixels and kept at 1 or more: a width of 0.3 rounds to 0 and becomes 1.
        const int w = std::max(1, int(std::lround(config.notchWidth)));
        const int h = std::max(1, int(std::lround(config.notchHeight)));
        m_window.setScreen(screen);
        // The screen's own origin is added, so the window also lands correctly on a second
        // monitor: at x 1920 and 1920 wide, a 200 wide window starts at 2780.
        m_window.setGeometry(frame.x() + (frame.width() - w) / 2, frame.y(), w, h);
        m_window.show();
    }
    ~PlaceholderController() override { m_window.destroy(); }
    void close() override { m_window.close(); }

private:
    PlaceholderWindow m_window;
};
} // namespace

PlaceholderWindowFactory::PlaceholderWindowFactory(std::function<void(const QPoint &)> popUpMenu)
    : m_popUpMenu(std::move(popUpMenu))
{
}

std::unique_ptr<OverlayController> PlaceholderWindowFactory::create(QScreen *screen, const NotchWindowConfig &config,
                                                                    const NotchServices &services)
{
    Q_UNUSED(services);
    // The controller's constructor dereferences the screen, so null has to stop here.
    if (!screen)
        return nullptr;
    return std::make_unique<PlaceholderController>(screen, config, m_popUpMenu);
}
