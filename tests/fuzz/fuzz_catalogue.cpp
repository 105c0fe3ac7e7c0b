// The music catalogue's search answer and the artwork address in it.
#include "ArtworkCatalogue.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto url = ArtworkCatalogue::artworkUrl(Fuzz::bytes(data, size));
    if (url)
        ArtworkCatalogue::isAllowedArtworkUrl(QUrl(*url, QUrl::StrictMode), ArtworkCatalogue::defaultBaseUrl());
    return 0;
}
