#pragma once

#include <QString>

// Number texts of the panes, formatted like printf so labels round the
// same way everywhere.
namespace PrefsFormat {
// "%.0f pt": 200 -> "200 pt".
QString points(double v);
// "%.1f×": 1 -> "1.0×".
QString weight(double v);
// A zone width slider's value on its 0.05 grid within 0.3 to 3.0.
double snapWeight(double v);
// The last component of a folder path ("/" for the root itself).
QString folderName(const QString &path);
} // namespace PrefsFormat
