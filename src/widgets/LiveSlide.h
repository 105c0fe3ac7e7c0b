#pragma once

#include "BluetoothService.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One slide of the collapsed live strip. Only the fields of its kind are
// set; the others stay empty, so comparing all fields compares the slide.
struct LiveSlide {
    enum class Kind { media, pomodoro, calendar, bluetooth };
    Kind kind = Kind::media;
    // media
    QString title; // also calendar
    QString artist;
    bool isPlaying = false;
    // pomodoro
    QString time;
    QString phaseLabel;
    QColor color;
    // calendar
    QString info;
    // bluetooth
    QString name;
    std::optional<int> battery;
    QString symbol;

    bool operator==(const LiveSlide &) const = default;

    static LiveSlide media(const QString &title, const QString &artist, bool isPlaying);
    static LiveSlide pomodoro(const QString &time, const QString &phaseLabel, const QColor &color);
    static LiveSlide calendar(const QString &title, const QString &info);
    static LiveSlide bluetooth(const QString &name, std::optional<int> battery, const QString &symbol);
};

// How the strip draws a slide: icon (symbol name and colour) and up to two
// texts with their colours and whether they sit side by side.
struct SlideLook {
    Q_GADGET
    // "media", "pomodoro", "calendar", "bluetooth"; empty for no slide.
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor iconColor MEMBER iconColor)
    Q_PROPERTY(QString first MEMBER first)
    Q_PROPERTY(QColor firstColor MEMBER firstColor)
    // The first text in the monospaced design (the pomodoro time).
    Q_PROPERTY(bool firstMono MEMBER firstMono)
    Q_PROPERTY(QString second MEMBER second)
    Q_PROPERTY(QColor secondColor MEMBER secondColor)
    // The texts side by side, else one above the other.
    Q_PROPERTY(bool row MEMBER row)
public:
    QString kind;
    QString icon;
    QColor iconColor;
    QString first;
    QColor firstColor;
    bool firstMono = false;
    QString second;
    QColor secondColor;
    bool row = false;
    bool operator==(const SlideLook &) const = default;
};

// What the strip reads from its services, at one moment.
struct LiveSources {
    QString mediaTitle;
    QString mediaArtist;
    bool mediaPlaying = false;
    bool pomodoroRunning = false;
    int pomodoroPhase = 0; // PomodoroPhase as int
    QString pomodoroTime;
    QColor pomodoroColor;
    // The event to show (current, else next) as title and countdown.
    std::optional<std::pair<QString, QString>> event;
    QList<BTDevice> devices;
};

namespace LiveSlides {
// Media, pomodoro, calendar, Bluetooth: each when it has something.
QList<LiveSlide> build(const LiveSources &sources);
// Stable, ascending by battery level; a device without one counts as 100.
QList<BTDevice> sortedByBattery(const QList<BTDevice> &devices);
QString symbol(BTDeviceType type);
// "WORK", "BREAK", "LONG"
QString phaseLabel(int phase);
// The slide position shown: 0 without slides, else index mod count.
int currentIndex(int rotationIndex, int count);
// The rotation index after the number of slides became `count`.
int clampRotationIndex(int rotationIndex, int count);
SlideLook presentation(const LiveSlide &slide, bool pomodoroIsWork);
} // namespace LiveSlides
