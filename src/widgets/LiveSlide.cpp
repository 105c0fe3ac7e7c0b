/*
 * Builds the strip's slides from one snapshot of source values and decides how each slide is
 * drawn. build() fills a LiveSlide per source through the factory functions, and presentation()
 * then maps a slide's kind and fields to icon, texts and colours. The index helpers fit a rotation
 * position to the number of slides. Nothing here keeps state between calls.
 */
#include "LiveSlide.h"

#include "WidgetRules.h"

#include <algorithm>

LiveSlide LiveSlide::media(const QString &title, const QString &artist, bool isPlaying)
{
    LiveSlide s;
    s.kind = Kind::media;
    s.title = title;
    s.artist = artist;
    s.isPlaying = isPlaying;
    return s;
}

LiveSlide LiveSlide::pomodoro(const QString &time, const QString &phaseLabel, const QColor &color)
{
    LiveSlide s;
    s.kind = Kind::pomodoro;
    s.time = time;
    s.phaseLabel = phaseLabel;
    s.color = color;
    return s;
}

LiveSlide LiveSlide::calendar(const QString &title, const QString &info)
{
    LiveSlide s;
    s.kind = Kind::calendar;
    s.title = title;
    s.info = info;
    return s;
}

LiveSlide LiveSlide::bluetooth(const QString &name, std::optional<int> battery, const QString &symbol)
{
    LiveSlide s;
    s.kind = Kind::bluetooth;
    s.name = name;
    s.battery = battery;
    s.symbol = symbol;
    return s;
}

namespace LiveSlides {

QList<LiveSlide> build(const LiveSources &sources)
{
    // The order of the appends is the order in which the strip turns.
    QList<LiveSlide> slides;
    // The title alone decides, so paused media keeps its slide and only its icon changes.
    if (!sources.mediaTitle.isEmpty())
        slides.append(LiveSlide::media(sources.mediaTitle, sources.mediaArtist, sources.mediaPlaying));
    if (sources.pomodoroRunning)
        slides.append(
            LiveSlide::pomodoro(sources.pomodoroTime, phaseLabel(sources.pomodoroPhase), sources.pomodoroColor));
    if (sources.event)
        slides.append(LiveSlide::calendar(sources.event->first, sources.event->second));
    // Bluetooth gets one slide however many devices there are: the one with the lowest level.
    // Devices at 80, unknown and 15 sort to 15, 80, unknown, and the one at 15 is shown.
    const QList<BTDevice> devices = sortedByBattery(sources.devices);
    if (!devices.isEmpty()) {
        const BTDevice &d = devices.first();
        slides.append(LiveSlide::bluetooth(d.name, d.batteryLevel, symbol(d.deviceType)));
    }
    return slides;
}

QList<BTDevice> sortedByBattery(const QList<BTDevice> &devices)
{
    QList<BTDevice> sorted = devices;
    // Stability matters for ties: devices with equal levels, or one at 100 and one without a
    // level, keep the order they came in, so the chosen device doesn't jump between rebuilds.
    std::stable_sort(sorted.begin(), sorted.end(), [](const BTDevice &a, const BTDevice &b) {
        return a.batteryLevel.value_or(100) < b.batteryLevel.value_or(100);
    });
    return sorted;
}

QString symbol(BTDeviceType type)
{
    switch (type) {
    case BTDeviceType::airpods:
        return QStringLiteral("airpodspro");
    case BTDeviceType::headphones:
        return QStringLiteral("headphones");
    case BTDeviceType::mouse:
        return QStringLiteral("computermouse.fill");
    case BTDeviceType::keyboard:
        return QStringLiteral("keyboard.fill");
    case BTDeviceType::trackpad:
        return QStringLiteral("trackpad.fill");
    case BTDeviceType::controller:
        return QStringLiteral("gamecontroller.fill");
    // Leaves the switch for the shared fallback below. Without a default label, compilers can warn
    // when a new device type isn't handled.
    case BTDeviceType::generic:
        break;
    }
    return QStringLiteral("wave.3.right");
}

QString phaseLabel(int phase)
{
    return WidgetRules::phaseWord(phase);
}

int currentIndex(int rotationIndex, int count)
{
    // Index 7 with 3 slides gives 1. The test on count also prevents a division by zero.
    return count <= 0 ? 0 : rotationIndex % count;
}

int clampRotationIndex(int rotationIndex, int count)
{
    // An index past the end starts over instead of wrapping: index 4 with 3 slides becomes 0 here,
    // while currentIndex() would give 1. An index that still fits is kept, so the slide position
    // stays.
    if (count <= 0 || rotationIndex >= count)
        return 0;
    return rotationIndex;
}

namespace {
QColor white(double opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(opacity));
}
QColor withOpacity(QColor c, double opacity)
{
    // Replaces the alpha the colour had, it doesn't multiply it. The colour is a copy, so the
    // slide's own stays as it was.
    c.setAlphaF(float(opacity));
    return c;
}
const QColor kRed = QColor::fromRgbF(1.0f, 0.231f, 0.188f); // the platform's red, #FF3B30
} // namespace

SlideLook presentation(const LiveSlide &slide, bool pomodoroIsWork)
{
    SlideLook p;
    QString icon;
    QColor iconColor;
    // First and second text, and whether they stand in a row (else a column).
    QString first;
    QString second;
    // These defaults hold for media and calendar; the other kinds override what differs.
    QColor secondColor = white(0.4);
    bool row = false;
    switch (slide.kind) {
    case LiveSlide::Kind::media:
        p.kind = QStringLiteral("media");
        icon = slide.isPlaying ? QStringLiteral("music.note") : QStringLiteral("play.slash");
        iconColor = white(0.4);
        first = slide.title;
        second = slide.artist;
        break;
    case LiveSlide::Kind::pomodoro:
        p.kind = QStringLiteral("pomodoro");
        // The slide itself carries only the phase's label, so the caller has to say whether it is
        // a work phase.
        icon = pomodoroIsWork ? QStringLiteral("timer") : QStringLiteral("cup.and.saucer.fill");
        iconColor = withOpacity(slide.color, 0.85);
        first = slide.time;
        second = slide.phaseLabel;
        row = true;
        break;
    case LiveSlide::Kind::calendar:
        p.kind = QStringLiteral("calendar");
        icon = QStringLiteral("calendar");
        iconColor = QColor::fromRgbF(0.4f, 0.7f, 1.0f, 0.8f);
        first = slide.title;
        second = slide.info;
        break;
    case LiveSlide::Kind::bluetooth: {
        p.kind = QStringLiteral("bluetooth");
        // 19 is low and 20 is not; an unknown level never counts as low. Low turns both the icon
        // and the percentage red.
        const bool low = slide.battery && *slide.battery <= 19;
        icon = slide.symbol;
        iconColor = low ? withOpacity(kRed, 0.85) : white(0.4);
        first = slide.name;
        // An unknown level leaves the second text empty rather than showing the 100 used for
        // sorting.
        second = slide.battery ? QString::number(*slide.battery) + QLatin1Char('%') : QString();
        secondColor = low ? withOpacity(kRed, 0.8) : white(0.4);
        row = true;
        break;
    }
    }
    p.icon = icon;
    p.iconColor = iconColor;
    p.first = first;
    // Only the pomodoro time takes its slide's colour and the monospaced design.
    const bool timeText = slide.kind == LiveSlide::Kind::pomodoro;
    p.firstColor = timeText ? slide.color : white(1);
    p.firstMono = timeText;
    p.second = second;
    p.secondColor = secondColor;
    p.row = row;
    return p;
}

} // namespace LiveSlides
