// /proc/stat, /proc/meminfo and /proc/net/dev as the system monitor reads them.
#include "FuzzSupport.h"
#include "SystemStats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    SystemStats::parseProcStat(text);
    SystemStats::parseMemInfo(text);
    SystemStats::parseNetDev(text);
    return 0;
}
