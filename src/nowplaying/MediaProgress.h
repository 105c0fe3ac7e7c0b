#pragma once

#include <QString>

// Arithmetic of the media widget's progress bar and scrolling titles.
namespace MediaProgress {
// "m:ss" of whole seconds, minutes not wrapped into hours; "0:00" for
// negative or non-finite input.
QString formatTime(double seconds);
// Position shown at `nowMs` for a record fetched at `fetchMs`: running on
// while playing (never past the duration), frozen otherwise.
double elapsed(bool isPlaying, double duration, double elapsedAtFetch, double fetchMs, double nowMs);
// Share of the bar to fill, 0 to 1.
double fillFraction(double duration, double elapsed);
// How often a bar `barWidth` pixels wide needs redrawing for a track of
// `duration` seconds: the time its fill takes to grow one pixel, between one
// frame (16 ms) and the one-second step of the time labels. Redrawing more
// often changes no pixel and only costs CPU.
int redrawIntervalMs(double duration, double barWidth);

// A one-line text scrolls only when it is more than 2 points wider than its
// space, and it has at least a point of space to show.
bool marqueeScrolls(double textWidth, double availableWidth);
// How far one pass moves the text, and how long it takes at 36 points a second.
double marqueeDistance(double textWidth);
int marqueeDurationMs(double textWidth);

// The media widget's row of cover, texts and three 26-point buttons, for
// `contentWidth` points inside its 8-point side margins. When the texts
// would be left under 48 points beside a 44-point cover, they take a line
// of their own under a row of a 26-point cover and the buttons; in a zone
// too narrow even for that the cover goes and the buttons narrow.
bool textsOnOwnLine(double contentWidth);
double artSize(double contentWidth);
double buttonWidth(double contentWidth);
} // namespace MediaProgress
