#include "capture/file_naming.h"

#include "ui/time_text.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tavrel::capture {
namespace {

std::string ReplaceAll(std::string text, char from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == from) {
            out.append(to);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::string CaptureFileName(const Settings& settings, std::int16_t counter, const std::tm& now) {
    std::string name = settings.outputDir;
    name.push_back('/');
    // A NUL byte (only a hand-edited configuration holds one) would end the
    // name where the system reads it, losing the number and the extension:
    // it is left out.
    name += ReplaceAll(ReplaceAll(settings.nameTemplate, '\0', ""), '#', std::to_string(counter));
    if (settings.stampDateTime == kSet) {
        // The time is read before the date, as one moment.
        const std::string time = ReplaceAll(ui::TimeText(now), ':', "-");
        const std::string date = ReplaceAll(ui::DateText(now), '/', "-");
        name += " - " + time + " " + date;
    }
    name += "." + FormatExtension(settings);
    return name;
}

std::string FormatExtension(const Settings& settings) {
    std::string extension = settings.format;
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<ChosenName> ChooseCaptureName(const Settings& settings, std::int16_t counter,
                                            const std::tm& now,
                                            const std::function<bool(const std::string&)>& exists) {
    if (settings.nameTemplate.find('#') == std::string::npos) {
        return ChosenName{CaptureFileName(settings, counter, now), counter};
    }
    for (int number = counter; number <= std::numeric_limits<std::int16_t>::max(); ++number) {
        const auto n = static_cast<std::int16_t>(number);
        std::string path = CaptureFileName(settings, n, now);
        if (!exists(path)) {
            return ChosenName{std::move(path), n};
        }
    }
    return std::nullopt;
}

} // namespace tavrel::capture
