// The stored profile list ("notchProfiles").
#include "FuzzSupport.h"
#include "NotchProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto profiles = NotchProfile::decodeList(Fuzz::bytes(data, size));
    if (profiles) {
        // An encoded list must decode again with as many profiles as before; their contents are
        // not compared.
        const auto again = NotchProfile::decodeList(NotchProfile::encodeList(*profiles));
        if (!again || again->size() != profiles->size())
            __builtin_trap();
    }
    return 0;
}
