#pragma once

#include <QRectF>

// Where an overlay window sits on its screen, in Qt's global coordinates
// (origin top left, y down). Always from the screen's full geometry, so the
// window also covers a top panel.
namespace OverlayGeometry {
inline constexpr double expandedWidth = 800;
// Height of the expanded content below the top band.
inline constexpr double expandedContentHeight = 90;

// Also the notch rectangle the global pointer is tested against.
QRectF collapsedRect(const QRectF &screen, double notchWidth, double notchHeight);
QRectF expandedRect(const QRectF &screen, double expandedTopPadding);
} // namespace OverlayGeometry
