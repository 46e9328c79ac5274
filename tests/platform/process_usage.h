#pragma once

namespace tavrel::test {

// Memory this process holds, for tests that look for leaks over many rounds.
struct ProcessUsage {
    long long heapBytes = 0;   // live allocations (sanitizer-aware)
    long long sharedBytes = 0; // System V shared memory this process created
    int sharedSegments = 0;
};

ProcessUsage MeasureProcessUsage();

// The X server lets go of a closed client's segments in its own time: waits
// (boundedly) until this process's segment count falls to `expected`, and
// returns the count seen last.
int WaitForSharedSegments(int expected);

} // namespace tavrel::test
