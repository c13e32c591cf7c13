#pragma once
// Where the process keeps its large buffers (decoded pictures, the software GL
// driver's texture storage): every allocation from 256 KiB up gets pages of its
// own, which go back to the system when it is freed. With the allocator's
// default, the threshold rises to the largest buffer freed so far, so after the
// first sprite sheet every decoded picture is taken from the heap and leaves a
// hole of its size there that stays resident.
//
// Set once per process, from the director when it gets its GL view (and by the
// local servers at their start); later calls do nothing. Main thread; no
// failure reported (a C library without this setting keeps its own policy).
void ccKeepLargeBuffersOutOfHeap();
