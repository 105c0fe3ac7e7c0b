#pragma once

// The three faces of the overlay; the drop row wins over the zones, the
// zones over the collapsed strip.
enum class OverlayFace { DropRow, Expanded, Collapsed };

inline OverlayFace overlayFaceFor(bool isDragging, bool isExpanded)
{
    if (isDragging)
        return OverlayFace::DropRow;
    return isExpanded ? OverlayFace::Expanded : OverlayFace::Collapsed;
}
