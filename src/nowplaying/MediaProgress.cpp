/*
 * Pure arithmetic for the media widget: time labels, bar position and redraw rate, title
 * scrolling, and the layout of cover, texts and buttons. The three layout functions share the
 * constants below and must agree on the same width.
 */
#include "MediaProgress.h"

#include "NowPlayingInfo.h"

#include <algorithm>
#include <cmath>

QString MediaProgress::formatTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return QStringLiteral("0:00");
    // Clamped so the whole-second conversion cannot overflow.
    const qint64 n = static_cast<qint64>(std::min(seconds, 9.0e15));
    // 125.9 seconds gives n = 125, m = 2 and r = 5, shown as "2:05".
    const qint64 m = n / 60;
    const qint64 r = n - 60 * m;
    return QString::number(m) + QLatin1Char(':') + QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
}

double MediaProgress::elapsed(bool isPlaying, double duration, double elapsedAtFetch, double fetchMs, double nowMs)
{
    duration = MediaTime::sanitized(duration);
    elapsedAtFetch = MediaTime::sanitized(elapsedAtFetch);
    if (!isPlaying)
        return elapsedAtFetch;
    const double delta = std::isfinite(nowMs - fetchMs) ? (nowMs - fetchMs) / 1000.0 : 0;
    return std::min(duration, elapsedAtFetch + delta);
}

double MediaProgress::fillFraction(double duration, double elapsed)
{
    if (!std::isfinite(duration) || duration <= 0 || !std::isfinite(elapsed))
        return 0;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

int MediaProgress::redrawIntervalMs(double duration, double barWidth)
{
    if (!std::isfinite(duration) || duration <= 0 || !std::isfinite(barWidth) || barWidth < 1)
        return 1000;
    // A 180-second track on a 300-pixel bar gives 600 ms per pixel.
    return int(std::clamp(duration * 1000.0 / barWidth, 16.0, 1000.0));
}

bool MediaProgress::marqueeScrolls(double textWidth, double availableWidth)
{
    // A line squeezed to nothing shows nothing; scrolling it would only
    // keep the panel redrawing every frame.
    if (!(availableWidth >= 1))
        return false;
    return textWidth - availableWidth > 2;
}

double MediaProgress::marqueeDistance(double textWidth)
{
    return textWidth + 16;
}

int MediaProgress::marqueeDurationMs(double textWidth)
{
    // A 200-point text moves 216 points, which takes 6000 ms.
    return static_cast<int>(std::lround(marqueeDistance(textWidth) / 36.0 * 1000.0));
}

namespace {
constexpr double kArt = 44;
constexpr double kCompactArt = 26;
constexpr double kGap = 8;
constexpr double kButton = 26;
constexpr double kMinText = 48;
} // namespace

bool MediaProgress::textsOnOwnLine(double contentWidth)
{
    // The limit is 44 + 16 + 78 + 48 = 186 points. The negated comparison makes NaN count as too
    // narrow.
    return !(contentWidth - kArt - 2 * kGap - 3 * kButton >= kMinText);
}

double MediaProgress::buttonWidth(double contentWidth)
{
    // Buttons shrink below 78 points, a third of the width each.
    return std::isfinite(contentWidth) ? std::clamp(contentWidth / 3, 0.0, kButton) : 0.0;
}

double MediaProgress::artSize(double contentWidth)
{
    if (!textsOnOwnLine(contentWidth))
        return kArt;
    // The small cover needs 26 + 8 + 78 = 112 points; from there up to 186 it is shown, below that
    // it is dropped.
    return contentWidth - kGap - 3 * buttonWidth(contentWidth) >= kCompactArt ? kCompactArt : 0.0;
}
