/*
 * Gives QML its progress, marquee and glyph helpers, and draws rounded cover art. NowPlayingFormat
 * keeps no state: its methods pass their arguments on to MediaProgress and Symbols. ArtworkImage
 * holds the source image and a scaled copy; setImage() drops that copy, and paint() builds it
 * again once its size differs from the item's.
 */
#include "NowPlayingQmlTypes.h"

#include "MediaProgress.h"
#include "SymbolFont.h"
#include "Symbols.h"

#include <QPainter>

NowPlayingFormat::NowPlayingFormat(QObject *parent)
    : QObject(parent)
{
    SymbolFont::ensureLoaded();
}

QString NowPlayingFormat::symbolFontFamily() const
{
    return Symbols::fontFamily();
}

QString NowPlayingFormat::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}

QString NowPlayingFormat::formatTime(double seconds) const
{
    return MediaProgress::formatTime(seconds);
}

double NowPlayingFormat::elapsed(bool isPlaying, double duration, double elapsedAtFetch, double fetchMs,
                                 double nowMs) const
{
    return MediaProgress::elapsed(isPlaying, duration, elapsedAtFetch, fetchMs, nowMs);
}

double NowPlayingFormat::fillFraction(double duration, double elapsed) const
{
    return MediaProgress::fillFraction(duration, elapsed);
}

int NowPlayingFormat::redrawIntervalMs(double duration, double barWidth) const
{
    return MediaProgress::redrawIntervalMs(duration, barWidth);
}

bool NowPlayingFormat::marqueeScrolls(double textWidth, double availableWidth) const
{
    return MediaProgress::marqueeScrolls(textWidth, availableWidth);
}

double NowPlayingFormat::marqueeDistance(double textWidth) const
{
    return MediaProgress::marqueeDistance(textWidth);
}

int NowPlayingFormat::marqueeDurationMs(double textWidth) const
{
    return MediaProgress::marqueeDurationMs(textWidth);
}

bool NowPlayingFormat::textsOnOwnLine(double contentWidth) const
{
    return MediaProgress::textsOnOwnLine(contentWidth);
}

double NowPlayingFormat::artSize(double contentWidth) const
{
    return MediaProgress::artSize(contentWidth);
}

double NowPlayingFormat::buttonWidth(double contentWidth) const
{
    return MediaProgress::buttonWidth(contentWidth);
}

ArtworkImage::ArtworkImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArtworkImage::setImage(const QImage &image)
{
    // The key compares identity, not pixels: copies sharing one buffer match cheaply, while an
    // equal picture decoded anew counts as a change.
    if (image.cacheKey() == m_image.cacheKey())
        return;
    m_image = image;
    // An empty copy has size 0x0, which no paintable target equals, so the next paint() must scale
    // the new image even at an unchanged item size.
    m_scaled = QImage();
    Q_EMIT imageChanged();
    update();
}

void ArtworkImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    // m_scaled stays valid here, since the corners are cut while drawing and not in the copy.
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void ArtworkImage::paint(QPainter *painter)
{
    const QSize target = size().toSize();
    if (m_image.isNull() || target.isEmpty())
        return;
    if (m_scaled.size() != target) {
        // Scale to fill, keeping the aspect ratio, and crop the middle.
        const QImage scaled = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 300x200 image for a 100x100 target is scaled to 150x100, then cut from x = 25, y = 0.
        m_scaled = scaled.copy((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2,
                               target.width(), target.height());
        ++m_scaleCount;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // A textured brush starts at the painter's origin, so the rectangle must start at (0, 0) too
    // or the picture would shift and tile.
    painter->setBrush(QBrush(m_scaled));
    painter->drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), m_radius, m_radius);
}
