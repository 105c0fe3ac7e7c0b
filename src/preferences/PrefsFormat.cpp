#include "PrefsFormat.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace PrefsFormat {

QString fixed(double v, int decimals)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // to_chars rounds the exact binary value as printf does, and never reads
    // the C library's locale, which Qt sets from the environment.
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buf, int(result.ptr - buf));
}

QString points(double v)
{
    return fixed(v, 0) + QStringLiteral(" pt");
}

QString weight(double v)
{
    return fixed(v, 1) + QChar(0x00d7);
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
