#include "tests/platform/process_usage.h"

#include <chrono>
#include <cstddef>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAVREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVREL_ASAN 1
#endif
#endif

#ifdef TAVREL_ASAN
// From the sanitizer runtime; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tavrel::test {

ProcessUsage MeasureProcessUsage() {
    ProcessUsage usage;
#ifdef TAVREL_ASAN
    // AddressSanitizer keeps freed blocks in quarantine, which would look
    // like growth; it counts live blocks itself.
    usage.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    usage.heapBytes = static_cast<long long>(info.uordblks + info.hblkhd);
#endif
    // Segments stay listed, with key 0, while anyone (the X server too) is
    // still attached to them.
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // header
    const pid_t self = ::getpid();
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long long key = 0, id = 0, size = 0;
        std::string perms;
        pid_t creator = 0;
        if (fields >> key >> id >> perms >> size >> creator && creator == self) {
            usage.sharedBytes += size;
            ++usage.sharedSegments;
        }
    }
    return usage;
}

int WaitForSharedSegments(int expected) {
    int count = MeasureProcessUsage().sharedSegments;
    for (int i = 0; i < 200 && count > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = MeasureProcessUsage().sharedSegments;
    }
    return count;
}

} // namespace tavrel::test
