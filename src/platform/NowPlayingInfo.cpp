/*
 * Cleans media times that come from outside and builds the shared empty record, whose time stamp
 * is set once.
 */
#include "NowPlayingInfo.h"

#include <cmath>

double MediaTime::sanitized(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0 || seconds > MaxSeconds)
        return 0;
    return seconds;
}

const NowPlayingInfo &NowPlayingInfo::empty()
{
    static const NowPlayingInfo shared = [] {
        NowPlayingInfo info;
        info.fetchTimestamp = QDateTime::currentDateTime();
        return info;
    }();
    return shared;
}
