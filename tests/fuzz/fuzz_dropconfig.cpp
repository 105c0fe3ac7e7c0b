// The drop actions' stored record ("drop_actions_config_v1").
#include "DropConfig.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const DropConfig fallback = DropConfigCodec::defaults(QStringLiteral("/home/user/Desktop"));
    const auto config = DropConfigCodec::decode(Fuzz::bytes(data, size), fallback);
    if (config) {
        // Whatever decodes must survive encoding unchanged. Both reads get the same fallback, so a
        // difference can only come from the round trip itself.
        const auto again = DropConfigCodec::decode(DropConfigCodec::encode(*config), fallback);
        if (!again || !(*again == *config))
            __builtin_trap();
    }
    return 0;
}
