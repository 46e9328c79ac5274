#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/types.h>

namespace tavrel::bench {

// A number field of /proc/PID/status, such as "VmRSS:" in KB; -1 when absent.
inline long ProcessStatusField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return -1;
}

} // namespace tavrel::bench
