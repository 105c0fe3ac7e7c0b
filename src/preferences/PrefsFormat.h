#pragma once

#include <QString>

// Number texts of the panes, rounded like printf and always with a decimal
// point, whatever the locale.
namespace PrefsFormat {
// `v` with `decimals` digits after the point ("%.*f" in the C locale).
QString fixed(double v, int decimals);
// "%.0f pt": 200 -> "200 pt".
QString points(double v);
// "%.1f×": 1 -> "1.0×".
QString weight(double v);
// A zone width slider's value on its 0.05 grid within 0.3 to 3.0.
double snapWeight(double v);
// The last component of a folder path ("/" for the root itself).
QString folderName(const QString &path);
} // namespace PrefsFormat
