#pragma once

#include <clocale>
#include <string>

namespace tavrel::ui::test {

// Switches one locale category for the length of a test. Locales are not
// installed by the tests: when the one asked for is missing, available() is
// false and the category is left as it was.
class ScopedLocale {
  public:
    ScopedLocale(int category, const char* name) : category_(category) {
        const char* current = std::setlocale(category, nullptr);
        previous_ = current != nullptr ? current : "C";
        available_ = std::setlocale(category, name) != nullptr;
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    ~ScopedLocale() { std::setlocale(category_, previous_.c_str()); }

    bool available() const { return available_; }

  private:
    int category_;
    std::string previous_;
    bool available_ = false;
};

} // namespace tavrel::ui::test
