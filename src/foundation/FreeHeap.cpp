#include "FreeHeap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepLargeBlocksOutOfHeap()
{
#ifdef __GLIBC__
    // glibc's initial bar; setting it turns the raising off.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void releaseFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
