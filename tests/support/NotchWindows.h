/*
 * Finds windows by running xdotool through a shell on the given display and filters its text
 * output, so a caller can compare plain strings and need not handle window ids.
 */
#pragma once

#include "VirtualDisplay.h"

#include <QStringList>

// Brimlet's visible windows at the top of a screen at the collapsed notch
// size, as "x,y WxH", sorted as text.
inline QStringList notchWindows(const VirtualDisplay &display)
{
    const QByteArray out = display.run(QStringLiteral("sh"),
                                       {QStringLiteral("-c"),
                                        QStringLiteral("for w in $(xdotool search --onlyvisible --class brimlet); do "
                                                       "xdotool getwindowgeometry --shell $w; done")});
    QStringList windows;
    // With --shell each window prints KEY=value lines, X, Y and WIDTH before HEIGHT, so these hold
    // the current window's values once its HEIGHT line arrives. A 300x36 window at the origin
    // gives "0,0 300x36".
    QString x, y, w;
    const auto lines = out.split('\n');
    for (const QByteArray &line : lines) {
        const QString l = QString::fromLatin1(line);
        if (l.startsWith(QLatin1String("X=")))
            x = l.mid(2);
        else if (l.startsWith(QLatin1String("Y=")))
            y = l.mid(2);
        else if (l.startsWith(QLatin1String("WIDTH=")))
            w = l.mid(6);
        else if (l.startsWith(QLatin1String("HEIGHT=")) && y == QLatin1String("0") && l.mid(7) == QLatin1String("36"))
            windows << QStringLiteral("%1,%2 %3x36").arg(x, y, w);
    }
    windows.sort();
    return windows;
}
