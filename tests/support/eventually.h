#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tavrel::test {

// Waits until the condition holds or the time is up; a program under test on
// a busy machine may take seconds to map a window or write a file. Between
// two looks the wait sleeps, or does what between does instead: a test whose
// own thread serves the toolkit's events must go on serving them.
inline bool Eventually(const std::function<bool()>& condition, int ms = 10000,
                       const std::function<void()>& between = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        if (between) {
            between();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return condition();
}

} // namespace tavrel::test
