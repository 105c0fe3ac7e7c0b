// The text/uri-list of a file drag: only local files may come out.
#include "FuzzSupport.h"
#include "UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const QUrl &url : UriList::parseLocalFiles(Fuzz::bytes(data, size))) {
        if (!url.isLocalFile() || !url.host().isEmpty() || url.toLocalFile().isEmpty()
            || url.toLocalFile().startsWith(QLatin1String("//")))
            __builtin_trap();
    }
    return 0;
}
