// The update feed and the versions in it.
#include "FuzzSupport.h"
#include "UpdateFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto entry = UpdateFeed::parse(Fuzz::bytes(data, size));
    if (entry) {
        UpdateFeed::isNewer(*entry, QStringLiteral("0.1.0"), QStringLiteral("1"));
        UpdateFeed::compareVersions(entry->version, QStringLiteral("1.10.2"));
    }
    return 0;
}
