/*
 * Centres both rectangles on the screen's top edge: on a screen 1920 wide at x 0, a 200 wide notch
 * starts at 860.
 */
#include "OverlayGeometry.h"

namespace OverlayGeometry {

QRectF collapsedRect(const QRectF &screen, double notchWidth, double notchHeight)
{
    return QRectF(screen.center().x() - notchWidth * 0.5, screen.top(), notchWidth, notchHeight);
}

QRectF expandedRect(const QRectF &screen, double expandedTopPadding)
{
    return QRectF(screen.center().x() - expandedWidth * 0.5, screen.top(), expandedWidth,
                  expandedTopPadding + expandedContentHeight);
}

} // namespace OverlayGeometry
