#include "ui/time_text.h"

#include <langinfo.h>

namespace tavrel::ui {
namespace {

std::string Format(const std::tm& time, nl_item item, const char* fallback) {
    const char* format = nl_langinfo(item);
    if (format == nullptr || *format == '\0') {
        format = fallback;
    }
    // strftime gives 0 both for a buffer that is too small and for an empty
    // result, so the buffer grows a bounded number of times.
    std::string text(64, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The format comes from the locale, which is what this function is for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const std::size_t length = std::strftime(text.data(), text.size(), format, &time);
#pragma GCC diagnostic pop
        if (length > 0) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 8);
    }
    return {};
}

} // namespace

std::string TimeText(const std::tm& time) {
    return Format(time, T_FMT, "%H:%M:%S");
}

std::string DateText(const std::tm& time) {
    return Format(time, D_FMT, "%d/%m/%Y");
}

std::tm LocalTime(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return local;
}

} // namespace tavrel::ui
