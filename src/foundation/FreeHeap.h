#pragma once

// glibc's allocator, tuned for a resident process. Both do nothing on other
// C libraries.

// Large blocks (decoded images, a view's buffers) always get pages of their
// own, returned to the system when freed. By default glibc raises that bar
// after each such free, and later large blocks then sit in the heap, whose
// high-water mark a resident process would carry for good.
void keepLargeBlocksOutOfHeap();

// Hands the heap's free pages back to the system, after a large set of
// objects (a closed window's view) has gone.
void releaseFreeHeap();
