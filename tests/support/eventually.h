#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tavrel::test {

// Waits until the condition holds or the time is up; a program under test on
// a busy machine may take seconds to map a window or write a file.
inline bool Eventually(const std::function<bool()>& condition, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

} // namespace tavrel::test
