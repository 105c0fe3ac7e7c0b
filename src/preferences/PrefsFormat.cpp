#include "PrefsFormat.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PrefsFormat {

QString points(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f pt", v);
    return QString::fromUtf8(buf);
}

QString weight(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f\u00d7", v);
    return QString::fromUtf8(buf);
}

double snapWeight(double v)
{
    if (!std::isfinite(v))
        return 1.0;
    return std::clamp(std::round(v * 20.0) / 20.0, 0.3, 3.0);
}

QString folderName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString clean = QDir::cleanPath(path);
    if (clean == QLatin1String("/"))
        return clean;
    return QDir(clean).dirName();
}

} // namespace PrefsFormat
