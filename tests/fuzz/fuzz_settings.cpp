// The settings file as read at start-up.
#include "FuzzSupport.h"
#include "SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto values = SettingsStore::parse(Fuzz::bytes(data, size));
    if (values) {
        // What was read must write back and read again to the same file
        // (compared as written, so that NaN equals NaN).
        const QByteArray written = SettingsStore::serialize(*values);
        const auto again = SettingsStore::parse(written);
        if (!again || SettingsStore::serialize(*again) != written)
            __builtin_trap();
    }
    return 0;
}
